// The same work in node: the recorded pieces through a streaming TextDecoder (fatal on malformed
// input), eventsource-parser and JSON.parse per event. Prints the median of several runs as JSON.
//
//     node node_pipeline.mjs <body file> <piece lengths file> [runs]
import { readFileSync } from 'node:fs';
import { createParser } from 'eventsource-parser';

const [bodyPath, lengthsPath, runsText] = process.argv.slice(2);
const body = readFileSync(bodyPath);
const lengths = readFileSync(lengthsPath, 'utf8').split('\n').filter(Boolean).map(Number);
const pieces = [];
let at = 0;
for (const length of lengths) {
  if (at >= body.length) break;
  pieces.push(body.subarray(at, at + length));
  at += length;
}
if (at < body.length) pieces.push(body.subarray(at));
const runs = Math.max(1, Number(runsText ?? 15));

let events = 0;
let textBytes = 0;
function once() {
  events = 0;
  textBytes = 0;
  const decoder = new TextDecoder('utf-8', { fatal: true });
  const parser = createParser({
    onEvent(event) {
      const value = JSON.parse(event.data);
      events += 1;
      if (typeof value.content === 'string') textBytes += value.content.length;
    },
  });
  for (const piece of pieces) parser.feed(decoder.decode(piece, { stream: true }));
  parser.feed(decoder.decode());
  parser.reset({ consume: true });
}

const seconds = [];
for (let run = -2; run < runs; run += 1) {
  const start = process.hrtime.bigint();
  once();
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  if (run >= 0) seconds.push(elapsed);
}
seconds.sort((a, b) => a - b);
const median = seconds[Math.floor(seconds.length / 2)];
console.log(JSON.stringify({
  bytes: body.length, pieces: pieces.length, events, textBytes, medianSeconds: median,
  mibPerSecond: body.length / (1024 * 1024) / median,
}));
