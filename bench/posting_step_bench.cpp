// What one posting step costs the engine on a page of N elements: the walk and
// the decisions, with the browser and the workbook as in-memory fakes. Goals:
// under 1 ms for 1,000 elements and under 30 ms for 32,000.
#include "posting_rig.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;

// A page of `count` elements, mostly links and text, with the posting form's
// fields at the very end so every walk goes the whole way.
std::shared_ptr<FakeDocument> syntheticPage(int count) {
    auto page = std::make_shared<FakeDocument>();
    const char* tags[] = {"DIV", "A", "SPAN", "A", "P", "INPUT", "LI", "TD"};
    for (int i = 0; i < count - 8; ++i) {
        const char* tag = tags[i % 8];
        page->add({.tag = tag,
                   .name = "field" + std::to_string(i),
                   .inner = std::string("<b>item</b> number ") + std::to_string(i),
                   .href = "http://site/item/" + std::to_string(i)});
    }
    for (const char* name : {"PostingTitle", "PostingBody", "Ask", "GeographicArea", "FromEMail"})
        page->add({.tag = "INPUT", .name = name});
    page->add({.tag = "INPUT", .name = "previewForm", .value = "Continue"});
    page->add({.tag = "A", .inner = "post to classifieds", .href = "http://site/post"});
    page->add({.tag = "INPUT", .name = "finishForm"});
    return page;
}

struct Rig : FakeBrowserHolder, PostingRig {
    Rig() : PostingRig(browser, "http://site/") { startPlacement(); }
};

// The posting form is the costliest step: six walks (five fields and the preview button).
void BM_FillPostingFormStep(benchmark::State& run) {
    Rig rig;
    rig.browser.show(syntheticPage(static_cast<int>(run.range(0))));
    for (auto _ : run) {
        rig.state.intStep = PostingStep::PostingForm;
        rig.state.intCurrentRow = 1;
        rig.posting.onDocumentComplete();
    }
    run.SetLabel(std::to_string(run.range(0)) + " elements");
}
BENCHMARK(BM_FillPostingFormStep)->Arg(1000)->Arg(32000)->Unit(benchmark::kMillisecond);

// The city page's step follows a link that stands at the end of the page.
void BM_FollowLinkStep(benchmark::State& run) {
    Rig rig;
    rig.browser.show(syntheticPage(static_cast<int>(run.range(0))));
    for (auto _ : run) {
        rig.state.intStep = PostingStep::CityPage;
        rig.posting.onDocumentComplete();
        rig.browser.navigations.clear();
    }
}
BENCHMARK(BM_FollowLinkStep)->Arg(1000)->Arg(32000)->Unit(benchmark::kMillisecond);

} // namespace
