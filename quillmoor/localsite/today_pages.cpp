#include "today_pages.h"

#include "edit_fields.h"

namespace quillmoor::localsite {
namespace {

std::string button(std::string_view name, std::string_view value, std::string_view caption,
                   std::string_view extra = {}) {
    return "<button type=\"submit\" name=\"" + std::string(name) + "\" value=\"" +
           std::string(value) + "\"" + std::string(extra) + ">" + std::string(caption) +
           "</button>";
}

std::string continueButton(std::string_view extra = {}) {
    return button(kGoButton, "continue", "continue", extra);
}

std::string errorList(const std::vector<std::string>& problems) {
    if (problems.empty())
        return {};
    std::string out = "<div class=\"error-list\">\n<ul>\n";
    for (const auto& problem : problems)
        out += listItem(escapeText(problem));
    return out + "</ul>\n</div>\n";
}

// The heading, the errors, and the form's start: what every posting page opens with.
std::string formOpening(const PageWriter& w, const TodayForm& form, std::string_view heading) {
    return "<h1>" + std::string(heading) + "</h1>\n" + errorList(form.problems) +
           w.formStart(form.action);
}

std::string checkedIf(bool checked) {
    return checked ? " checked" : "";
}

std::string conditionSelect(std::string_view name, std::string_view chosen) {
    std::string out =
        "<select name=\"" + std::string(name) + "\">\n<option value=\"\">-</option>\n";
    for (const auto& condition : conditions())
        out += "<option value=\"" + std::string(condition.value) + "\"" +
               (condition.value == chosen ? " selected" : "") + ">" + escapeText(condition.word) +
               "</option>\n";
    return out + "</select>";
}

std::string editControl(const EditField& field, const FormFields& edit) {
    const std::string name(field.name);
    const std::string value = valueOrBlank(edit, field.name);
    const std::string label = escapeText(field.label);
    switch (field.control) {
    case EditControl::Textarea:
        return "<label>" + label + "<br>\n<textarea name=\"" + name + "\" rows=\"10\" cols=\"" +
               std::to_string(field.size) + "\">\n" + escapeAttribute(value) +
               "</textarea></label>";
    case EditControl::ConditionSelect:
        return "<label>" + label + " " + conditionSelect(field.name, value) + "</label>";
    case EditControl::Checkbox:
        return "<label><input type=\"checkbox\" name=\"" + name + "\" value=\"1\"" +
               checkedIf(findField(edit, field.name) != nullptr) + "> " + label + "</label>";
    case EditControl::Text:
        break;
    }
    return "<label>" + label + " <input type=\"text\" name=\"" + name + "\" size=\"" +
           std::to_string(field.size) + "\" value=\"" + escapeAttribute(value) + "\"></label>";
}

std::string choicesText(const TodayChoices& choices) {
    std::string out = escapeText(choices.area != nullptr ? choices.area->name : "");
    if (!choices.subarea.empty())
        out += " &gt; " + escapeText(choices.subarea);
    if (!choices.category.empty())
        out += " &gt; " + escapeText(choices.category);
    return "<p class=\"choices\">" + out + "</p>\n";
}

std::string conditionWord(std::string_view value) {
    for (const auto& condition : conditions())
        if (condition.value == value)
            return std::string(condition.word);
    return {};
}

} // namespace

std::string todayHomePage(const PageWriter& w) {
    return w.page("local classifieds", "<h1>local classifieds</h1>\n<ul class=\"actions\">\n" +
                                           listItem(w.link("/post", "create a posting")) +
                                           listItem(w.link("/help", "help pages")) + "</ul>\n");
}

std::string copyFromAnotherPage(const PageWriter& w, const TodayForm& form) {
    std::string body =
        formOpening(w, form, "Re-use selected data from your previous posting") + "<p>\n";
    for (const auto& [name, label] :
         {std::pair{"same_area", "same area"}, std::pair{"same_loc", "same location"},
          std::pair{"same_category", "same category"}, std::pair{"same_address", "same address"}})
        body += "<label><input type=\"checkbox\" name=\"" + std::string(name) +
                "\" value=\"1\" checked> " + label + "</label><br>\n";
    body += "</p>\n<p>" + button("brand_new_post", "1", "start a brand new posting") + " " +
            continueButton() + "</p>\n</form>\n";
    return w.page("copy from another posting", body);
}

std::string areaPage(const PageWriter& w, const TodayForm& form) {
    std::string body = formOpening(w, form, "which city / area would you like to post to?") +
                       "<p><select name=\"n\">\n<option value=\"\">choose an area</option>\n";
    for (const auto& area : regions())
        body += "<option value=\"" + std::to_string(areaNumber(area)) + "\">" +
                escapeText(area.name) + "</option>\n";
    body += "</select></p>\n<p>" + continueButton() + "</p>\n</form>\n";
    return w.page("choose an area", body);
}

std::string subareaPage(const PageWriter& w, const TodayForm& form, const Region& area) {
    std::string body = formOpening(w, form, "choose the location that fits best:") +
                       "<p class=\"area\">" + escapeText(area.name) +
                       "</p>\n<ul class=\"subareas\">\n";
    int number = 1;
    for (const auto& city : area.cities)
        body += listItem("<label><input type=\"radio\" name=\"n\" value=\"" +
                         std::to_string(number++) + "\"> " + escapeText(city) + "</label>");
    body += "</ul>\n<p>" + continueButton() + "</p>\n</form>\n";
    return w.page("choose a location", body);
}

std::string postingTypePage(const PageWriter& w, const TodayForm& form) {
    std::string body =
        formOpening(w, form, "what type of posting is this:") + "<ul class=\"types\">\n";
    for (const auto& type : postingTypes())
        body += listItem("<label><input type=\"radio\" name=\"id\" value=\"" +
                         std::string(type.id) + "\"> " + escapeText(type.label) + "</label>");
    body += "</ul>\n<p>" + continueButton() + "</p>\n</form>\n";
    return w.page("choose the type of posting", body);
}

// The radios and their labels are siblings in one block, so only a label's
// own text tells which radio it names.
std::string postingCategoryPage(const PageWriter& w, const TodayForm& form,
                                const PostingType& type) {
    std::string body = formOpening(w, form, "please choose a category:") +
                       "<fieldset class=\"categories\">\n<legend>" + escapeText(type.label) +
                       "</legend>\n";
    for (const auto& category : categoriesOf(type)) {
        const std::string id = "cat" + std::to_string(category.id);
        body += "<input type=\"radio\" name=\"id\" value=\"" + std::to_string(category.id) +
                "\" id=\"" + id + "\"> <label for=\"" + id + "\">" + escapeText(category.label) +
                "</label><br>\n";
    }
    body += "</fieldset>\n<p>" + continueButton() + "</p>\n</form>\n";
    return w.page("choose a category", body);
}

std::string editPage(const PageWriter& w, const TodayForm& form, const FormFields& edit) {
    std::string body = formOpening(w, form, "create a posting");
    for (const auto& field : editFieldTable())
        body += "<p>" + editControl(field, edit) + "</p>\n";
    body += "<p>" + button(kGoButton, "back", "back") + " " + continueButton() + "</p>\n</form>\n";
    return w.page("edit your posting", body);
}

std::string mapPage(const PageWriter& w, const TodayForm& form, const TodayProgress& progress,
                    bool outside) {
    const std::string area = escapeText(
        progress.choices.area != nullptr ? progress.choices.area->name : std::string_view{});
    const std::string postal = escapeText(valueOrBlank(progress.edit, "postal"));
    std::string body = formOpening(w, form, "where is this?") +
                       "<div id=\"map\" class=\"map\">map of " + postal + " in " + area +
                       "</div>\n";
    if (outside)
        body += "<p class=\"outside-area\">The postal code " + postal + " lies outside the area " +
                area + ".</p>\n<p>" + button("keep_old_area", "1", "keep the old area") + " " +
                button("area_change_ok", "1", "change the area") + "</p>\n";
    body += "<p>" + continueButton(outside ? " hidden" : "") + "</p>\n</form>\n";
    return w.page("map", body);
}

// The file input is invisible and outside the form: its files go up by
// script, and "done with images" waits until the last has arrived.
std::string editImagePage(const PageWriter& w, const TodayForm& form, std::string_view uploadPath,
                          const std::vector<ReceivedPicture>& pictures,
                          const PictureLimits& limits) {
    std::string body = "<h1>add images</h1>\n" + errorList(form.problems) + "<p>Up to " +
                       groupedDigits(limits.maxCount) + " JPEG, PNG or GIF pictures of at most " +
                       groupedDigits(limits.maxBytes) +
                       " bytes each.</p>\n<p><label for=\"images\" class=\"add-images\">add "
                       "images</label>\n<input type=\"file\" id=\"images\" name=\"" +
                       std::string(kPictureField) +
                       "\" multiple accept=\"image/jpeg,image/png,image/gif\" "
                       "style=\"opacity:0;position:absolute;width:1px;height:1px\" data-upload=\"" +
                       escapeAttribute(w.url(uploadPath)) +
                       "\"></p>\n<div role=\"progressbar\" id=\"uploadProgress\" "
                       "aria-valuemin=\"0\" aria-valuemax=\"0\" aria-valuenow=\"0\"></div>\n"
                       "<p id=\"imageCount\">" +
                       imageCountText(pictures.size()) + "</p>\n<ul id=\"imageList\">\n";
    for (const auto& picture : pictures)
        body += listItem(escapeText(picture.name));
    body += "</ul>\n<p id=\"uploadError\" class=\"error\" role=\"alert\"></p>\n" +
            w.formStart(form.action) + "<p>" +
            button(kGoButton, "continue", "done with images", " id=\"doneWithImages\"") +
            "</p>\n</form>\n";
    body += R"(<script>
(function () {
  var input = document.getElementById("images");
  var bar = document.getElementById("uploadProgress");
  var count = document.getElementById("imageCount");
  var list = document.getElementById("imageList");
  var error = document.getElementById("uploadError");
  var done = document.getElementById("doneWithImages");
  var pending = 0;
  function hold(event) { if (pending > 0) event.preventDefault(); }
  done.addEventListener("click", hold);
  done.form.addEventListener("submit", hold);
  function send(files, i) {
    bar.setAttribute("aria-valuenow", String(i));
    pending = files.length - i;
    if (i >= files.length) return;
    var data = new FormData();
    data.append(input.name, files[i], files[i].name);
    var request = new XMLHttpRequest();
    request.open("POST", input.dataset.upload);
    request.onload = function () {
      if (request.status === 200) {
        count.textContent = request.responseText;
        var item = document.createElement("li");
        item.textContent = files[i].name;
        list.appendChild(item);
      } else {
        error.innerHTML = request.responseText;
      }
      send(files, i + 1);
    };
    request.onerror = function () {
      error.textContent = "The upload of " + files[i].name + " failed.";
      send(files, i + 1);
    };
    request.send(data);
  }
  input.addEventListener("change", function () {
    var files = Array.prototype.slice.call(input.files);
    if (files.length === 0 || pending > 0) return;
    error.textContent = "";
    bar.setAttribute("aria-valuemax", String(files.length));
    send(files, 0);
    input.value = "";
  });
})();
</script>
)";
    return w.page("add images", body);
}

std::string draftPage(const PageWriter& w, const TodayForm& form, const TodayProgress& progress,
                      const std::vector<ReceivedPicture>& pictures) {
    const FormFields& edit = progress.edit;
    std::string body =
        formOpening(w, form, "this is an unpublished draft") + choicesText(progress.choices) +
        "<section class=\"ad\">\n<h2>" + escapeText(valueOrBlank(edit, kTitleField)) +
        "</h2>\n<p>price: " + escapeText(valueOrBlank(edit, "price")) +
        "</p>\n<p>condition: " + escapeText(conditionWord(valueOrBlank(edit, "condition"))) +
        "</p>\n<div class=\"ad-body\">" + escapeText(valueOrBlank(edit, "PostingBody")) +
        "</div>\n<p>" + imageCountText(pictures.size()) + "</p>\n</section>\n<p>" +
        button(kGoButton, "edit", "edit post") + " " + button(kGoButton, "publish", "publish") +
        "</p>\n</form>\n";
    return w.page("preview", body);
}

std::string thanksPage(const PageWriter& w, const TodayProgress& progress, bool plain) {
    const std::string title = escapeText(valueOrBlank(progress.edit, kTitleField));
    const std::string& address = progress.address;
    if (plain)
        return w.page("posted", "<p>thanks for posting! Your posting \"" + title +
                                    "\" is live.</p>\n<p>" +
                                    w.addressLink(address, "view your posting") + "</p>\n");
    return w.page("posted", "<h1>thanks for posting</h1>\n<p>Your posting \"" + title +
                                "\" is published at <span class=\"posting-address\">" +
                                w.addressLink(address, address) + "</span>.</p>\n");
}

std::string mailLoopPage(const PageWriter& w, const TodayProgress& progress, bool plain) {
    const std::string words = "check your email for a link to publish";
    return w.page("check your email",
                  (plain ? "<p>" + words + "</p>" : "<h1>" + words + "</h1>") +
                      "\n<p>We sent it to " + escapeText(valueOrBlank(progress.edit, kEmailField)) +
                      ". Your posting is not published until you follow that link.</p>\n");
}

std::string postCountPage(const PageWriter& w, bool plain) {
    const std::string words = "you are posting too rapidly";
    return w.page("posting limit",
                  (plain ? "<p>" + words + ".</p>" : "<h1>" + words + "</h1>") +
                      "\n<p>Please wait a while before you post again. This posting was not "
                      "published.</p>\n");
}

std::string publishedAdPage(const PageWriter& w, std::uint64_t number) {
    return w.page("posting " + std::to_string(number),
                  "<h1>posting " + std::to_string(number) +
                      "</h1>\n<p>This posting is published.</p>\n");
}

std::string deletedAdPage(const PageWriter& w, std::string_view title) {
    return w.page("posting deleted",
                  "<h1>" + escapeText(title) +
                      "</h1>\n<p class=\"removed\">This posting has been deleted by its "
                      "author.</p>\n");
}

std::string imageCountText(std::size_t count) {
    return "this posting has " + std::to_string(count) + " images";
}

} // namespace quillmoor::localsite
