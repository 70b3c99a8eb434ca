// alert returns at once; confirm gives a promise the test answers.
(async () => {
  const record = window.devsiteRecord;
  const before = Date.now();
  const alertResult = window.alert('Hello from the stand-in site');
  await record('alert-returned', { result: alertResult === undefined ? 'undefined' : String(alertResult),
                                   ms: Date.now() - before });
  const first = window.confirm('First question');
  await record('confirm-type', { isPromise: first instanceof Promise });
  await record('confirm', { n: 1, answer: await first });
  await record('confirm', { n: 2, answer: await window.confirm('Second question') });
})();
