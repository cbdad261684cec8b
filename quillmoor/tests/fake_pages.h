/*
 * Builds ready-made fake pages for tests of the posting steps, from a page of links to the form,
 * the finish page and the resend page. Each call returns a new document, so writes and clicks
 * recorded on one page do not show on another. A test can read a field back with valueOf
 * afterwards.
 */
#pragma once

#include "fakes.h"

#include <memory>
#include <string>

namespace quillmoor::testing {

using Page = std::shared_ptr<FakeDocument>;

// A page with a home link and one link more.
inline Page linkPage(const std::string& inner, const std::string& href) {
    return std::make_shared<FakeDocument>(
        std::initializer_list<ElementSpec>{{.tag = "A", .inner = "home", .href = "http://site/"},
                                           {.tag = "A", .inner = inner, .href = href}});
}

inline Page postingForm() {
    return std::make_shared<FakeDocument>(std::initializer_list<ElementSpec>{
        {.tag = "INPUT", .name = "PostingTitle"},
        {.tag = "TEXTAREA", .name = "PostingBody"},
        {.tag = "INPUT", .name = "Ask"},
        {.tag = "INPUT", .name = "GeographicArea"},
        {.tag = "INPUT", .name = "FromEMail"},
        {.tag = "INPUT", .name = "previewForm", .value = "Continue"},
    });
}

inline Page finishPage(bool verificationWord = false) {
    auto page = std::make_shared<FakeDocument>();
    if (verificationWord)
        page->add({.tag = "INPUT", .name = "verificationWord"});
    page->add({.tag = "INPUT", .name = "finishForm", .value = "Publish"});
    return page;
}

inline Page resendPage() {
    return std::make_shared<FakeDocument>(std::initializer_list<ElementSpec>{
        {.tag = "INPUT", .name = "email"}, {.tag = "INPUT", .name = "go", .value = "Resend"}});
}

inline Page emptyPage() {
    return std::make_shared<FakeDocument>();
}

// Reads the first element whose id or name equals the given name. If there is none, at throws
// std::out_of_range, so a mistyped name fails the test instead of reading as empty.
inline std::string valueOf(const Page& page, const std::string& name) {
    return page->namedItems(name).at(0)->value();
}

} // namespace quillmoor::testing
