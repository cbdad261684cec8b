#include "other_pages.h"

#include "detail_fields.h"
#include "other_choices.h"
#include "today_choices.h"

namespace quillmoor::localsite {
namespace {

std::string submit(std::string_view caption) {
    return "<input type=\"submit\" value=\"" + std::string(caption) + "\">";
}

std::string errorsDiv(const std::vector<std::string>& problems) {
    if (problems.empty())
        return {};
    std::string out = "<div class=\"errors\">";
    for (const auto& problem : problems)
        out += "<p>" + escapeText(problem) + "</p>";
    return out + "</div>\n";
}

// The heading, the errors, and the form's start: what every step's page opens with.
std::string formOpening(const PageWriter& w, const OtherForm& form, std::string_view heading) {
    return "<h1>" + std::string(heading) + "</h1>\n" + errorsDiv(form.problems) +
           w.formStart(form.action);
}

std::string option(std::string_view value, std::string_view text, bool selected = false) {
    return "<option value=\"" + std::string(value) + "\"" + (selected ? " selected" : "") + ">" +
           escapeText(text) + "</option>\n";
}

// Every region's towns for the page's script: {"1":[{"value":"1","name":"Austin"},...],...}.
std::string townData() {
    std::string out = "{";
    for (const auto& region : regions()) {
        out += (out.size() > 1 ? ",\"" : "\"") + std::to_string(areaNumber(region)) + "\":[";
        for (std::size_t i = 0; i < region.cities.size(); ++i)
            out += (i > 0 ? ",{\"value\":\"" : "{\"value\":\"") + std::to_string(i + 1) +
                   "\",\"name\":" + jsonString(region.cities[i]) + '}';
        out += ']';
    }
    out += '}';
    // Inside a script element "</" would end it early.
    std::string safe;
    for (const char c : out)
        safe += c == '<' ? std::string("\\u003c") : std::string(1, c);
    return safe;
}

std::string detailControl(const DetailField& field, const FormFields& details) {
    const std::string name(field.name);
    const std::string label = "<label for=\"" + name + "\">" + escapeText(field.label) + "</label>";
    const std::string value = valueOrBlank(details, field.name);
    switch (field.control) {
    case DetailControl::Textarea:
        return label + "<br>\n<textarea name=\"" + name + "\" id=\"" + name +
               "\" rows=\"8\" cols=\"" + std::to_string(field.size) + "\">\n" +
               escapeAttribute(value) + "</textarea>";
    case DetailControl::Checkbox:
        return "<input type=\"checkbox\" name=\"" + name + "\" id=\"" + name + "\" value=\"" +
               std::string(kCheckedValue) + "\"" +
               (findField(details, field.name) != nullptr ? " checked" : "") + "> " + label;
    case DetailControl::Text:
        break;
    }
    return label + " <input type=\"text\" name=\"" + name + "\" id=\"" + name + "\" size=\"" +
           std::to_string(field.size) + "\" value=\"" + escapeAttribute(value) + "\">";
}

std::string reviewRow(std::string_view term, std::string_view markup) {
    return "<dt>" + std::string(term) + "</dt><dd>" + std::string(markup) + "</dd>\n";
}

} // namespace

std::string boardHomePage(const PageWriter& w) {
    return w.page("neighbourhood board",
                  "<h1>neighbourhood board</h1>\n<p>Things for sale near you, from the people "
                  "next door.</p>\n<p>" +
                      w.link("/place", "place an ad") + "</p>\n");
}

// The towns come in by script a moment after the region is changed, so a
// client must wait for its option to be there.
std::string wherePage(const PageWriter& w, const OtherForm& form, std::string_view region) {
    std::string body = formOpening(w, form, "where is the item?") +
                       "<p><label for=\"region\">region</label>\n<select name=\"region\" "
                       "id=\"region\">\n" +
                       option("", "pick a region");
    for (const auto& each : regions()) {
        const std::string number = std::to_string(areaNumber(each));
        body += option(number, each.name, number == region);
    }
    body += "</select></p>\n<p><label for=\"town\">town</label>\n<select name=\"town\" "
            "id=\"town\">\n" +
            option("", "pick a region first") + "</select></p>\n<p>" + submit("Next") +
            "</p>\n</form>\n<script type=\"application/json\" id=\"town-list\">" + townData() +
            "</script>\n";
    body += R"(<script>
(function () {
  var region = document.getElementById("region");
  var town = document.getElementById("town");
  var towns = JSON.parse(document.getElementById("town-list").textContent);
  var timer = null;
  function only(text) {
    town.length = 0;
    town.add(new Option(text, ""));
  }
  function fill() {
    var list = towns[region.value] || [];
    only(list.length > 0 ? "pick a town" : "pick a region first");
    list.forEach(function (each) { town.add(new Option(each.name, each.value)); });
  }
  function later() {
    clearTimeout(timer);
    only("pick a region first");
    timer = setTimeout(fill, 250);
  }
  region.addEventListener("change", later);
  if (region.value) later();
})();
</script>
)";
    return w.page("where is the item", body);
}

// Each label sits beside its radio, naming it by id.
std::string kindPage(const PageWriter& w, const OtherForm& form) {
    std::string body = formOpening(w, form, "what are you offering?") + "<div class=\"kinds\">\n";
    const auto kinds = kindsOffered();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        const std::string id = "kind-" + number;
        body += "<input type=\"radio\" name=\"kind\" id=\"" + id + "\" value=\"" + number +
                "\"> <label for=\"" + id + "\">" + escapeText(kinds[i]) + "</label><br>\n";
    }
    body += "</div>\n<p>" + submit("Next") + "</p>\n</form>\n";
    return w.page("what are you offering", body);
}

std::string detailsPage(const PageWriter& w, const OtherForm& form, const FormFields& details) {
    std::string body = formOpening(w, form, "describe it");
    for (const auto& field : detailFieldTable())
        body += "<p>" + detailControl(field, details) + "</p>\n";
    body += "<p>" + submit("Continue") + "</p>\n</form>\n";
    return w.page("describe it", body);
}

std::string photosPage(const PageWriter& w, const OtherForm& form, std::string_view reviewPath,
                       const std::vector<ReceivedPicture>& photos, const PictureLimits& limits) {
    std::string body = "<h1>add photos</h1>\n" + errorsDiv(form.problems) + "<p>Up to " +
                       groupedDigits(limits.maxCount) + " JPEG, PNG or GIF photos of at most " +
                       groupedDigits(limits.maxBytes) + " bytes each, one at a time.</p>\n" +
                       w.formStart(form.action, "multipart/form-data") +
                       "<input type=\"file\" name=\"photo\" accept=\"image/*\"> " +
                       submit("Upload photo") + "</form>\n<ul class=\"photos\">\n";
    for (const auto& photo : photos)
        body += listItem(escapeText(photo.name));
    body += "</ul>\n<p>" + w.link(reviewPath, "done with photos") + "</p>\n";
    return w.page("add photos", body);
}

std::string reviewPage(const PageWriter& w, const OtherForm& form, const OtherProgress& progress,
                       const std::vector<ReceivedPicture>& photos) {
    const FormFields& details = progress.details;
    const std::string where = progress.region == nullptr ? std::string()
                                                         : escapeText(progress.region->name) +
                                                               " &gt; " + escapeText(progress.town);
    const bool negotiable = findField(details, "negotiable") != nullptr;
    std::string body =
        formOpening(w, form, "check your ad") + "<dl class=\"review\">\n" +
        reviewRow("headline", escapeText(valueOrBlank(details, "headline"))) +
        reviewRow("price", escapeText(valueOrBlank(details, "amount"))) +
        reviewRow("where", where) + reviewRow("kind", escapeText(progress.kind)) +
        reviewRow("description", escapeText(valueOrBlank(details, "description"))) +
        reviewRow("negotiable", negotiable ? "yes" : "no") +
        reviewRow("photos", std::to_string(photos.size())) +
        "</dl>\n<p><input type=\"submit\" name=\"publish\" value=\"Publish my ad\"></p>\n</form>\n";
    return w.page("check your ad", body);
}

std::string livePage(const PageWriter& w, std::string_view adPath) {
    return w.page("your ad is live", "<h1>your ad is live</h1>\n<p>Find it at " +
                                         w.link(adPath, w.url(adPath)) + "</p>\n");
}

std::string boardAdPage(const PageWriter& w, std::uint64_t id, std::string_view headline) {
    return w.page("ad " + std::to_string(id), "<h1>" + escapeText(headline) + "</h1>\n<p>Ad " +
                                                  std::to_string(id) + " is live.</p>\n");
}

} // namespace quillmoor::localsite
