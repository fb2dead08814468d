# Sourced by scripts/fuzz: answers with every kind of block, formulas, prices, tags and half-streamed
# links as seeds (the first byte picks the chunk size).
answer_corpus="$build/corpus/answer_markdown"
mkdir -p "$answer_corpus"
python3 -B - "$answer_corpus" <<'PY'
import hashlib, os, sys
corpus = sys.argv[1]
seeds = [
    "# Title\nIntro with **bold**, *em*, ~~del~~, `code` and a [link](https://e.test/a \"t\") [1].\nlazy line\n\nSub\n---\n",
    "1. one\n2. two $x^2$\n   - nested [2]\n   - [x] task\n\n3. loose\n\n> quote\ncontinued\n",
    "| a | b |\n|:--|--:|\n| 1 | $5 |\n| ![p](https://e.test/p.png) | x |\n\n```py\nprint([3])\n```\n",
    "It costs $5 and $10. $ x$ and $y$, $$\n\\int x\n$$ and `$z$`.",
    "See [the docs][Docs].\n\n[docs]: https://d.test \"Doc\"\n[a](x)\n[b](y)\ntext\r[c]: https://c.test\r\n",
    "Text \u3010Quelle: Handbuch [2]\u3011 and [3]\n\u3010a\n[4] <b>html</b> &amp; &#x41;",
    "[a](https://x",
    "".join("[l%d](https://e.test/%d)" % (i, i) for i in range(40)) + "\n[z](https://z.test)",
    "```\nopen fence [5]\n",
]
for i, text in enumerate(seeds):
    for step in (1, 5, 17):
        body = bytes([step - 1]) + text.encode()
        name = hashlib.sha1(body).hexdigest()[:16]
        with open(os.path.join(corpus, name), "wb") as handle:
            handle.write(body)
PY
"$build/bin/answer_markdown_fuzz" -max_total_time="$seconds" -max_len=1200 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 "$answer_corpus"
