# Sourced by scripts/fuzz: seeds the answer stream's corpus with bodies of every kind of event and
# line ending, a byte-order mark, comments, a size failure and malformed UTF-8, each behind a few
# cut lengths, then runs the target with the same bounds as the others.
chat_corpus="$build/corpus/chat_stream"
mkdir -p "$chat_corpus"
python3 -B - "$chat_corpus" <<'PY'
import hashlib, json, os, sys
corpus = sys.argv[1]
events = [
    {"type": "THREAD_CREATED", "content": "thread-1"},
    {"type": "TEXT_CHUNK", "content": "Hello \u00e4 \U0001F600"},
    {"type": "TOOL_CALL_STARTED", "toolId": "t", "toolCallName": "n", "toolName": "N"},
    {"type": "TOOL_CALL_FINISHED", "toolId": "t", "isToolCallSucceeded": True, "toolCallName": "n",
     "toolCallInput": {"q": 1}, "toolName": "N", "toolCallOutput": [1, {"a": None}]},
    {"type": "WEB_SEARCH_STARTED", "webSearchCallId": "w", "webSearchRequest": {"query": "q", "type": "SEARCH"}},
    {"type": "WEB_SEARCH_FINISHED", "webSearchCallId": "w", "isWebSearchSucceeded": True,
     "webSearchRequest": {"url": "https://example.com", "type": "FETCH"}, "webSearchResult": {"websites": []}},
    {"type": "SOURCES", "sources": [{"citationIndex": 1, "type": "WEBSITE",
     "website": {"title": "T", "url": "https://example.com", "faviconUrl": "https://example.com/f"}}]},
    {"type": "SOURCES", "sources": [{"citationIndex": 2, "type": "OTHER"}]},
    {"type": "END", "content": ""},
]
def body(newline, bom=False):
    text = "\ufeff" if bom else ""
    text += ": comment" + newline + "event: message" + newline + "id: 1" + newline + newline
    for event in events:
        text += "data:  " + json.dumps(event, ensure_ascii=False) + newline + newline
    text += "data: [1]" + newline + "data" + newline + newline + "data: {}" + newline + "data: {\"type\":\"END\"}"
    return text.encode()
seeds = [body("\n"), body("\r\n", True), body("\r"), b"data: \xe2\x82\n\n", b"data: \xc0\xaf\n\n",
         b"data: " + b"a" * 40 + b"\n\n", b"\xef\xbb\xbf\xef\xbb\xbfdata: x\r\r"]
for i, seed in enumerate(seeds):
    for cuts in (b"\x00", b"\x03\x05\x01\x07", b"\x0f" + bytes(range(1, 16))):
        blob = cuts + seed
        name = hashlib.sha1(blob).hexdigest()[:16]
        with open(os.path.join(corpus, name), "wb") as handle:
            handle.write(blob)
PY
"$build/bin/chat_stream_fuzz" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$chat_corpus"
