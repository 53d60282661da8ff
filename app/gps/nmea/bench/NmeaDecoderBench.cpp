// Decoder throughput on one thread: sentences per second for RMC and GSV, alone
// and through a whole pass over a receiver's chunk. The sentences are one
// second of the fixture drive.

#include "gps/nmea/NmeaDecoder.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

const char* const kRmc = "$GPRMC,000316.00,A,3954.5234,N,11623.8831,E,021.6,089.7,050709,,,A*5C";
const char* const kGsv = "$GPGSV,3,1,11,02,67,032,44,05,41,298,41,07,12,126,33,10,55,190,46*75";

const std::string kEpoch =
    std::string(kRmc) + "\r\n" +
    "$GPGGA,000316.00,3954.5234,N,11623.8831,E,1,09,0.9,45.3,M,-8.6,M,,*47\r\n"
    "$GPGSA,A,3,02,05,07,10,13,16,21,26,30,,,1.6,0.9,1.3*12\r\n" +
    kGsv + "\r\n" +
    "$GPGSV,3,2,11,13,28,241,38,15,07,328,,16,33,072,40,21,19,156,35*7F\r\n"
    "$GPGSV,3,3,11,26,74,263,47,29,09,048,,30,22,201,36*41\r\n";

void BM_DecodeRmc(benchmark::State& state)
{
    if (!ParseFixSentence(kRmc)) {
        state.SkipWithError("the RMC sentence does not decode");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseFixSentence(kRmc));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeRmc);

void BM_DecodeGsv(benchmark::State& state)
{
    const std::optional<GsvSentence> gsv = ParseSatelliteSentence(kGsv);
    if (!gsv || gsv->satelliteCount != 4) {
        state.SkipWithError("the GSV sentence does not decode");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseSatelliteSentence(kGsv));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeGsv);

// A read of 2999 bytes cut anywhere, so that sentences straddle the chunks.
std::string Chunk()
{
    std::string text;
    while (text.size() < 2999)
        text += kEpoch;
    text.resize(2999);
    return text;
}

// Items are the RMC sentences decoded (one per epoch).
void BM_FixPass(benchmark::State& state)
{
    int fixes = 0;
    NmeaDecoder decoder([&fixes](NmeaDecoder::Update) { ++fixes; });
    const std::string chunk = Chunk();
    std::vector<GPSFix> taken;
    for (auto _ : state) {
        decoder.RunFixPass(chunk);
        decoder.TakeFixes(taken);
    }
    state.SetItemsProcessed(fixes);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(chunk.size()));
}
BENCHMARK(BM_FixPass);

// Items are the GSV sentences decoded (three per epoch).
void BM_SatellitePass(benchmark::State& state)
{
    NmeaDecoder decoder([](NmeaDecoder::Update) {});
    const std::string chunk = Chunk();
    std::int64_t sentences = 0;
    std::vector<GPSSatellite> taken;
    for (auto _ : state) {
        decoder.RunSatellitePass(chunk);
        decoder.TakeSatellites(taken);
        sentences += 3 * static_cast<std::int64_t>(chunk.size() / kEpoch.size());
    }
    state.SetItemsProcessed(sentences);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(chunk.size()));
}
BENCHMARK(BM_SatellitePass);

} // namespace
