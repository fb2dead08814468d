#!/bin/sh
# Runs a code generator (rcc, qmlcachegen, ...) so that its output depends on its inputs only:
# rcc takes this fixed time instead of each file's modification time, and qmlcachegen, which
# orders some of its C++ by hashes of pointers, sees the same addresses on every run without
# address space randomisation (the same for one checkout path only: longer paths shift the heap).
# Where setarch may not change the personality, the tool runs as is.
export QT_RCC_SOURCE_DATE_OVERRIDE=1 QT_HASH_SEED=0
if setarch -R true 2>/dev/null; then
  exec setarch -R "$@"
fi
exec "$@"
