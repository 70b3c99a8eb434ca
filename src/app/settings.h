#pragma once
// Build-time settings that are not part of the shell's configuration record.

#include <string_view>

#include "app/generated/config_values.h"

namespace zorvane_desktop_lib {

// The maker's social-media profiles, opened from the Community menu.
struct CommunityUrls {
  std::string_view youtube, instagram, tiktok, x, threads;
};

constexpr CommunityUrls community_urls() {
  return {generated::kCommunityYoutube, generated::kCommunityInstagram, generated::kCommunityTiktok,
          generated::kCommunityX, generated::kCommunityThreads};
}

// The https origin of the hosted site ("https://host[:port]", no trailing slash).
inline constexpr std::string_view kSiteOrigin = generated::kSiteOrigin;

}  // namespace zorvane_desktop_lib
