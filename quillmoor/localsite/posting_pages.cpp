#include "posting_pages.h"

#include "ad_fields.h"
#include "frame_documents.h"

namespace quillmoor::localsite {
namespace {

// Escapes first and adds the breaks afterwards; the other way round the <br> tags would be escaped
// as well. Browsers send line ends as CR LF, so the CR is dropped and "a\r\nb" becomes "a<br>\nb".
std::string multiline(std::string_view text) {
    std::string out;
    for (const char c : escapeText(text)) {
        if (c == '\n')
            out += "<br>\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

// The session key first, then the ad as it came, so the next step gets both.
std::string carriedFields(std::string_view key, const FormFields& ad) {
    // Each field in `ad` is written out, blank or not, in the order it has there. A step that left
    // this out would send the next one an ad that fails its check.
    std::string out = hiddenField(kPostingKey, key);
    for (const auto& field : ad)
        out += hiddenField(field.name, field.value);
    return out;
}

// Name and caption go into the markup unescaped, so pass only fixed text without quotes or angle
// brackets, as the calls below do.
std::string submitButton(std::string_view name, std::string_view caption) {
    return "<p><input type=\"submit\" name=\"" + std::string(name) + "\" value=\"" +
           std::string(caption) + "\"></p>\n";
}

// Returns markup, not plain text. `at.category` is dereferenced, so the placement must be fully
// resolved.
std::string placementText(const Placement& at) {
    return escapeText(at.city) + " &gt; <span class=\"category\">" +
           escapeText(at.category->category) + "</span> &gt; <span class=\"subcategory\">" +
           escapeText(at.subCategory) + "</span>";
}

// "<label>price <input ...></label>", or a textarea for a field of many lines.
std::string fieldControl(const AdField& field, std::string_view value) {
    const std::string name(field.name);
    const std::string size = std::to_string(field.size);
    // HTML parsers drop one line break right after the opening textarea tag. Writing one here
    // means that a value which itself starts with a blank line keeps it.
    if (field.lines > 1)
        return "<label>" + escapeText(field.label) + "<br>\n<textarea name=\"" + name +
               "\" rows=\"" + std::to_string(field.lines) + "\" cols=\"" + size + "\">\n" +
               escapeAttribute(value) + "</textarea></label>";
    return "<label>" + escapeText(field.label) + " <input type=\"text\" name=\"" + name +
           "\" size=\"" + size + "\" value=\"" + escapeAttribute(value) + "\"></label>";
}

// One paragraph per line of the form; fields beside each other share one.
std::string formFields(const FormFields& ad) {
    const auto table = adFieldTable();
    std::string out;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // A field beside its predecessor continues the open paragraph. With A, then B beside A,
        // then C, the result is "<p>A", "B</p>", "<p>C</p>". The first table entry therefore has
        // to start a paragraph of its own.
        out += table[i].besidePrevious ? "\n" : "<p>";
        out += fieldControl(table[i], valueOrBlank(ad, table[i].name));
        // Looks one entry ahead, because the paragraph may close only when the next field doesn't
        // join it or the table ends.
        if (i + 1 == table.size() || !table[i + 1].besidePrevious)
            out += "</p>\n";
    }
    return out;
}

// The ad as readers will see it: each field with a value, in form order.
std::string adSection(const FormFields& ad) {
    std::string out = "<section class=\"ad\">\n";
    for (const auto& field : adFieldTable()) {
        const std::string value = valueOrBlank(ad, field.name);
        // Skipping blank fields keeps empty elements, and the fixed text around a value, out of
        // the preview.
        if (value.empty())
            continue;
        const PreviewMarkup& shown = field.preview;
        // Tag, class and the text before and after come from the field table and go in as they
        // are; only the value is escaped, on either branch.
        out += "<" + std::string(shown.tag) + " class=\"" + std::string(shown.cssClass) + "\">" +
               std::string(shown.before) +
               (field.lines > 1 ? multiline(value) : escapeText(value)) + std::string(shown.after) +
               "</" + std::string(shown.tag) + ">\n";
    }
    return out + "</section>\n";
}

// The pictures received so far, by name and size, in the order they came.
std::string picturesSection(const std::vector<ReceivedPicture>& pictures) {
    std::string out = "<section class=\"pictures\">\n<h2>pictures in this ad</h2>\n";
    // This branch closes the section itself, since it returns before the list is opened.
    if (pictures.empty())
        return out + "<p class=\"no-pictures\">No pictures yet.</p>\n</section>\n";
    out += "<ol class=\"picture-list\">\n";
    for (const auto& picture : pictures)
        out += listItem("<span class=\"picture-name\">" + escapeText(picture.name) +
                        "</span> <span class=\"picture-size\">(" + groupedDigits(picture.size) +
                        " bytes)</span>");
    return out + "</ol>\n</section>\n";
}

} // namespace

std::string formPage(const PageWriter& w, const Placement& at, const FormFields& ad,
                     const std::vector<std::string>& problems) {
    std::string body = w.crumbs(*at.region, at.city) + "<h1>create a posting</h1>\n<p>" +
                       placementText(at) + "</p>\n";
    // An empty `problems` leaves the list out altogether, which is how the form looks on its first
    // showing.
    if (!problems.empty()) {
        body += "<ul class=\"errors\">\n";
        for (const auto& problem : problems)
            body += listItem(escapeText(problem));
        body += "</ul>\n";
    }
    // Plain text inputs without "required": a browser must not hold back the
    // desktop program's submission; the server checks instead.
    body += w.formStart(formPath(at) + "/preview") + formFields(ad) +
            submitButton(kPreviewButton, "Continue") + "</form>\n";
    return w.page(at.subCategory, body);
}

std::string previewPage(const PageWriter& w, const Placement& at, const FormFields& ad,
                        const PreviewRequest& asked, bool withFrames) {
    std::string body =
        "<h1>preview your posting</h1>\n<p>" + placementText(at) + "</p>\n" + adSection(ad);
    // The error stands outside the form, above the word it talks about.
    if (!asked.error.empty())
        body += "<p class=\"error\">" + escapeText(asked.error) + "</p>\n";
    // Continue leads to the images step. The key and the ad travel as hidden fields, so that step
    // can find the session and check the ad again.
    body += w.formStart(formPath(at) + "/images") + carriedFields(asked.key, ad);
    // The box starts blank on each showing, because after a wrong try the word is a different one.
    // Without a word the form holds just the hidden fields and the button.
    if (!asked.word.empty())
        body += "<p class=\"verification\">To show that you are a person, type the word <b "
                "class=\"verification-word\">" +
                escapeText(asked.word) + "</b> into this box: <input type=\"text\" name=\"" +
                std::string(kVerificationWord) +
                "\" value=\"\" size=\"10\" autocomplete=\"off\" autofocus></p>\n";
    body += submitButton(kFinishButton, "Continue") + "</form>\n";
    // The frames come after the form is closed, so they are no part of what it submits.
    if (withFrames)
        body += iframes(w, 1);
    return w.page("preview", body);
}

// The page has two separate forms, one to upload and one to finish. A browser submits only the
// fields of the form whose button was pressed, so each carries its own copy of the key and the ad.
std::string imagesPage(const PageWriter& w, const Placement& at, const FormFields& ad,
                       const ImagesRequest& asked) {
    std::string body = "<h1>add images</h1>\n<p>" + placementText(at) +
                       "</p>\n<p>Pictures are optional. Add them one at a time, up to " +
                       groupedDigits(asked.limits.maxCount) +
                       " in all: JPEG, PNG or GIF files of at most " +
                       groupedDigits(asked.limits.maxBytes) + " bytes each.</p>\n";
    // A file's bytes are sent only with multipart/form-data; under the default encoding the
    // browser would send just the file's name.
    body += w.formStart(formPath(at) + "/upload", "multipart/form-data") +
            carriedFields(asked.key, ad) + "<p><label>picture <input type=\"file\" name=\"" +
            std::string(kPictureField) +
            "\" accept=\"image/jpeg,image/png,image/gif\"></label></p>\n" +
            submitButton(kUploadButton, "add this picture") + "</form>\n";
    body += picturesSection(asked.pictures);
    body += w.formStart(formPath(at) + "/publish") + carriedFields(asked.key, ad) +
            submitButton(kFinishButton, "done with images") + "</form>\n";
    return w.page("add images", body);
}

// Title and email address are read from the submitted ad and escaped here, while `number` is the
// caller's. Nothing is carried on: this page ends the posting.
std::string confirmationPage(const PageWriter& w, const Placement& at, const FormFields& ad,
                             std::uint64_t number) {
    return w.page("posted", "<h1>thanks for posting with us</h1>\n<p>Your posting \"" +
                                escapeText(valueOrBlank(ad, kTitleField)) + "\" in " +
                                placementText(at) + " is published as number " +
                                std::to_string(number) + ".</p>\n<p>We have sent an email to " +
                                escapeText(valueOrBlank(ad, kEmailField)) +
                                " with the link to edit or delete it.</p>\n<p>Questions? See our " +
                                w.link("/help", "help pages") + ".</p>\n<p>" +
                                w.link(postPath(*at.region, at.city),
                                       "post another ad in " + std::string(at.city)) +
                                "</p>\n");
}

} // namespace quillmoor::localsite
