// Reads the built executable's dynamic symbol table and checks the two values
// that hybrid-graphics drivers look up: exported, 32 bits wide, equal to 1.

#include <elf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Fields taken from the matching Elf64_Sym: binding and type split out of st_info, st_size, and
// the first four bytes of the symbol's data. value stays 0 when the symbol has no section in the
// file.
struct Exported {
  unsigned char binding = 0, type = 0;
  std::uint64_t size = 0;
  std::uint32_t value = 0;
};

// Returns a zero-initialised T when the read would pass the end of the buffer, so bad offsets give
// zeros instead of reading past the file.
template <class T>
T read_at(const std::vector<char>& file, std::uint64_t offset) {
  T out{};
  if (offset + sizeof(T) <= file.size()) std::memcpy(&out, file.data() + offset, sizeof(T));
  return out;
}

// The symbol of that name in .dynsym, with the 32-bit value stored at its address.
std::optional<Exported> find_dynamic_symbol(const std::vector<char>& file,
                                            const std::string& name) {
  const auto eh = read_at<Elf64_Ehdr>(file, 0);
  // A file too short for a header reads as zeros and fails the magic check. Only 64-bit images are
  // searched.
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
    return std::nullopt;
  std::vector<Elf64_Shdr> sections;
  // Section headers sit e_shentsize bytes apart from e_shoff. The index is widened to 64 bits
  // before the multiply.
  for (unsigned i = 0; i < eh.e_shnum; ++i)
    sections.push_back(read_at<Elf64_Shdr>(file, eh.e_shoff + std::uint64_t{i} * eh.e_shentsize));
  for (const auto& sh : sections) {
    // A dynsym section's sh_link names its string table. A section whose link is out of range is
    // skipped.
    if (sh.sh_type != SHT_DYNSYM || sh.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strtab = sections[sh.sh_link];
    for (std::uint64_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
      const auto sym = read_at<Elf64_Sym>(file, sh.sh_offset + off);
      const std::uint64_t at = strtab.sh_offset + sym.st_name;
      // Names are compared as NUL-terminated strings starting at the string table's file offset
      // plus st_name.
      if (at >= file.size() || std::string(file.data() + at) != name) continue;
      Exported e{ELF64_ST_BIND(sym.st_info), ELF64_ST_TYPE(sym.st_info), sym.st_size, 0};
      // Undefined symbols, and section indices past the table, are returned without reading any
      // data.
      if (sym.st_shndx == SHN_UNDEF || sym.st_shndx >= sections.size()) return e;
      const Elf64_Shdr& home = sections[sym.st_shndx];
      // The symbol's address minus its section's address gives its offset inside that section.
      // Adding sh_offset turns this into a position in the file.
      e.value = read_at<std::uint32_t>(file, home.sh_offset + (sym.st_value - home.sh_addr));
      return e;
    }
  }
  return std::nullopt;
}

class GpuExports : public ::testing::TestWithParam<const char*> {};

TEST_P(GpuExports, ExportedAs32BitOne) {
  std::ifstream in(ZORVANE_DESKTOP_EXE, std::ios::binary);
  ASSERT_TRUE(in) << ZORVANE_DESKTOP_EXE;
  const std::vector<char> file{std::istreambuf_iterator<char>(in), {}};
  const auto sym = find_dynamic_symbol(file, GetParam());
  ASSERT_TRUE(sym) << GetParam() << " is not in the dynamic symbol table";
  // All four must hold: global binding, object type, 4 bytes wide, and stored value 1.
  EXPECT_EQ(sym->binding, STB_GLOBAL);
  EXPECT_EQ(sym->type, STT_OBJECT);
  EXPECT_EQ(sym->size, 4u);
  EXPECT_EQ(sym->value, 1u);
}

// One test instance runs per symbol name.
INSTANTIATE_TEST_SUITE_P(Executable, GpuExports,
                         ::testing::Values("NvOptimusEnablement",
                                           "AmdPowerXpressRequestHighPerformance"));

}  // namespace
