// Highlights snippets with highlight.js as published, in Node, for comparison with the client's
// engine. Usage: node hljs_reference.js <@highlightjs/cdn-assets dir> <input.json>
// The input is a JSON array of {language, code}; the output a JSON array of {value} or {error}.
'use strict';
const fs = require('fs');
const path = require('path');

const [dir, input] = process.argv.slice(2);
const hljs = require(path.resolve(dir, 'highlight.min.js'));
globalThis.hljs = hljs;
require(path.resolve(dir, 'languages', 'dart.min.js'));

const snippets = JSON.parse(fs.readFileSync(input, 'utf8'));
const results = snippets.map(({ language, code }) => {
  try {
    return { value: hljs.highlight(code, { language, ignoreIllegals: true }).value };
  } catch (e) {
    return { error: String(e) };
  }
});
process.stdout.write(JSON.stringify(results));
