// The round-trip benchmark (scripts/bench): ?calls=N awaited calls of a cheap
// command, one after the other, each timed; the figures go to /__record as a
// 'bench-roundtrip' record. In the client the call goes through its page API
// (transport, access decision, argument decoding, reply); in the bare engine
// program, through the engine's own script-message reply.
(async () => {
  const params = new URLSearchParams(location.search);
  const calls = Number(params.get('calls') || 10000);
  const warmup = Math.min(500, calls);
  let via;
  let call;
  if (window.__ZORVANE__ && window.__ZORVANE__.core) {
    via = 'client';
    const invoke = window.__ZORVANE__.core.invoke;
    call = () => invoke('plugin:event|unlisten', { event: 'bench', eventId: 1 });
  } else if (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bench) {
    via = 'engine';
    const handler = window.webkit.messageHandlers.bench;
    call = () => handler.postMessage({ event: 'bench', eventId: 1 });
  } else {
    window.devsiteRecord('bench-roundtrip', { error: 'no bridge in this page' });
    return;
  }
  try {
    for (let i = 0; i < warmup; i++) await call();
    // performance.now() is coarse in the engine (1 ms here), so calls are timed
    // in batches and the median and p99 are of the batches' per-call times.
    const batch = 50;
    const batches = new Float64Array(Math.floor(calls / batch));
    const start = performance.now();
    for (let b = 0; b < batches.length; b++) {
      const t = performance.now();
      for (let i = 0; i < batch; i++) await call();
      batches[b] = (performance.now() - t) / batch;
    }
    const total = performance.now() - start;
    const done = batches.length * batch;
    batches.sort();
    const at = (q) => batches[Math.min(batches.length - 1, Math.floor(q * batches.length))];
    window.devsiteRecord('bench-roundtrip', {
      via, calls: done, batch, total_ms: total, calls_per_s: done / (total / 1000),
      median_ms: at(0.5), p99_ms: at(0.99),
    });
  } catch (e) {
    window.devsiteRecord('bench-roundtrip', { via, error: String(e) });
  }
})();
