// The context is built once at start-up and admission runs for every page command.

#include <source_location>

#include <benchmark/benchmark.h>

#include "context/admission.hpp"
#include "context/app_context.hpp"
#include "context/asset_table.hpp"

namespace brivelta::context {
namespace {

void BM_BuildAppContext(benchmark::State& state) {
    for (auto _ : state) {
        auto assets = AssetTable::create({});
        AppContext context = build_app_context(std::move(*assets), std::source_location::current());
        benchmark::DoNotOptimize(context.grant_table.size());
    }
}
BENCHMARK(BM_BuildAppContext);

struct AdmissionFixture {
    AppContext context = build_app_context(std::move(*AssetTable::create({})), std::source_location::current());
    Origin local_origin = *local_origin_of("shell://localhost");
};

void BM_AdmitCommandAdmitted(benchmark::State& state) {
    static AdmissionFixture fixture;
    const AdmissionState admission = AdmissionState::of(fixture.context);
    const CallFacts call{"main", "main", "https://admin.brivelta.ru/calendar?day=2024-05-01"};
    for (auto _ : state) {
        Admission result = admit_command(admission, "plugin:notification|notify", call, fixture.local_origin);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_AdmitCommandAdmitted);

void BM_AdmitCommandRefused(benchmark::State& state) {
    static AdmissionFixture fixture;
    const AdmissionState admission = AdmissionState::of(fixture.context);
    const CallFacts call{"main", "main", "https://admin.brivelta.ru.evil.test/"};
    for (auto _ : state) {
        Admission result = admit_command(admission, "plugin:notification|notify", call, fixture.local_origin);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_AdmitCommandRefused);

}  // namespace
}  // namespace brivelta::context
