// A settings or index payload of tens of thousands of keys arrives on the UI thread in one
// message: decoding it, and comparing two such maps, must grow linearly with the key count.
#include <benchmark/benchmark.h>

#include <dorvo/engine/standard_codec.h>

#include <cstdint>

namespace {

using namespace dorvo::engine;

// Seven-character string keys with boolean values: ten bytes per entry on the wire, so 40,000
// keys make a message of 400 KB.
EncodableMap keyedMap(int keys, bool reversed = false)
{
    EncodableMap map;
    for (int i = 0; i < keys; ++i) {
        const int n = reversed ? keys - 1 - i : i;
        map.insert(QStringLiteral("k-%1").arg(n, 5, 10, QLatin1Char('0')), n % 3 == 0);
    }
    return map;
}

void BM_DecodeMap(benchmark::State &state)
{
    const QByteArray bytes = StandardMessageCodec::encode(keyedMap(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::optional<EncodableValue> value = StandardMessageCodec::decode(bytes);
        if (!value)
            state.SkipWithError("the map did not decode");
        benchmark::DoNotOptimize(value);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.size());
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeMap)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

// A method call carrying the map, as a plugin receives it.
void BM_DecodeMethodCallWithMap(benchmark::State &state)
{
    const QByteArray bytes = StandardMethodCodec::encodeMethodCall(
        MethodCall{QStringLiteral("sync"), keyedMap(static_cast<int>(state.range(0)))});
    for (auto _ : state) {
        std::optional<MethodCall> call = StandardMethodCodec::decodeMethodCall(bytes);
        if (!call)
            state.SkipWithError("the call did not decode");
        benchmark::DoNotOptimize(call);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DecodeMethodCallWithMap)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

// Equal maps built in opposite orders, so no entry sits at the same place in both.
void BM_CompareMaps(benchmark::State &state)
{
    const EncodableValue forward = keyedMap(static_cast<int>(state.range(0)));
    const EncodableValue backward = keyedMap(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        const bool equal = forward == backward;
        if (!equal)
            state.SkipWithError("the maps differ");
        benchmark::DoNotOptimize(equal);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CompareMaps)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
