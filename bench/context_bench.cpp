// The context is built once at start-up and admission runs for every page command.

#include <source_location>

#include <benchmark/benchmark.h>

#include "context/admin_addresses.hpp"
#include "context/admission.hpp"
#include "context/app_context.hpp"
#include "context/asset_table.hpp"
#include "context/grant_table.hpp"
#include "context/permission_catalogs.hpp"
#include "context/window_icon.hpp"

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

// Its larger parts on their own, to say where the time goes.
void BM_BuildPermissionCatalogs(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(build_permission_catalogs());
}
BENCHMARK(BM_BuildPermissionCatalogs);

void BM_BuildGrantTable(benchmark::State& state) {
    const PermissionCatalogs catalogs = build_permission_catalogs();
    for (auto _ : state) {
        benchmark::DoNotOptimize(build_grant_table(catalogs, {kAdminProductionAddress, kAdminDevelopmentAddress}));
    }
}
BENCHMARK(BM_BuildGrantTable);

void BM_DefaultWindowIcon(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(default_window_icon());
}
BENCHMARK(BM_DefaultWindowIcon);

struct AdmissionFixture {
    AppContext context = build_app_context(std::move(*AssetTable::create({})), std::source_location::current());
    Origin local_origin = *local_origin_of("shell://localhost");
};

// The production origin is admitted; a host that only ends with it is refused.
void BM_AdmitCommand(benchmark::State& state, const char* page_url) {
    static AdmissionFixture fixture;
    const AdmissionState admission = AdmissionState::of(fixture.context);
    const CallFacts call{"main", "main", page_url};
    for (auto _ : state) {
        Admission result = admit_command(admission, "plugin:notification|notify", call, fixture.local_origin);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK_CAPTURE(BM_AdmitCommand, admitted, "https://admin.brivelta.ru/calendar?day=2024-05-01");
BENCHMARK_CAPTURE(BM_AdmitCommand, refused, "https://admin.brivelta.ru.evil.test/");

// What the bridge runs per call: the document's address was judged once, at its commit.
void BM_AdmitJudgedCommand(benchmark::State& state, const char* page_url) {
    static AdmissionFixture fixture;
    const AdmissionState admission = AdmissionState::of(fixture.context);
    const PageAddress page = PageAddress::of(page_url);
    const JudgedCallFacts call{"main", "main", page};
    for (auto _ : state) {
        Admission result = admit_command(admission, "plugin:notification|notify", call, fixture.local_origin);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK_CAPTURE(BM_AdmitJudgedCommand, admitted, "https://admin.brivelta.ru/calendar?day=2024-05-01");
BENCHMARK_CAPTURE(BM_AdmitJudgedCommand, refused, "https://admin.brivelta.ru.evil.test/");

}  // namespace
}  // namespace brivelta::context
