/*
 * Keeps the published postings in memory and, when a path is open, as JSON in a file. Writing goes
 * from stateText through postingJson to writeWhole. Reading goes from readStateText through
 * readPosting and readChoices, which share one ObjectReader and its first error, so a run of
 * members is read before anything is checked. PostingStore changes its memory last, after the file
 * has been written. The postings stay sorted by number, since findPosting searches them by halves.
 */
#include "posting_store.h"

#include "today_choices.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillmoor::localsite {
namespace {

using Json = nlohmann::ordered_json;

std::string timeText(SiteTime time) {
    return ::text::utcTimestamp(time);
}

// Member names and kinds here must match what readPosting asks for. The "category" label is the
// exception: it is not read back, because readChoices takes the label from the tables by
// "categoryId".
Json postingJson(const PublishedPosting& posting) {
    Json fields = Json::array();
    // Pairs in a list keep the order of the fields and let a name come twice, which an object
    // would not.
    for (const auto& field : posting.fields)
        fields.push_back(Json::array({validUtf8(field.name), validUtf8(field.value)}));
    Json pictures = Json::array();
    for (const auto& picture : posting.pictures)
        pictures.push_back({{"name", validUtf8(picture.name)},
                            {"size", picture.size},
                            {"sha256", picture.sha256}});
    const TodayChoices& choices = posting.choices;
    return {
        {"id", postingId(posting.number)},
        {"address", validUtf8(posting.address)},
        {"published", timeText(posting.published)},
        {"renewed", posting.renewed ? Json(timeText(*posting.renewed)) : Json(nullptr)},
        {"deleted", posting.deleted},
        {"crypt", posting.crypt},
        {"area", choices.area != nullptr ? std::string(choices.area->name) : std::string()},
        {"subarea", std::string(choices.subarea)},
        {"typeId", choices.type != nullptr ? std::string(choices.type->id) : std::string()},
        {"categoryId", choices.categoryId},
        {"category", choices.category},
        {"fields", std::move(fields)},
        {"pictures", std::move(pictures)},
    };
}

// An object's members by kind. The first one missing or of another kind is
// the error; every read after it gives a blank.
class ObjectReader {
public:
    // `error` must be empty on entry: failed() judges by that text alone, so a leftover message
    // would turn every read into a blank.
    ObjectReader(const Json& object, std::string& error) : object_(object), error_(error) {
        if (!object.is_object())
            fail("not an object");
    }

    std::string text(const char* name) {
        const Json* value = find(name, &Json::is_string, "a string");
        return value != nullptr ? value->get<std::string>() : std::string();
    }
    // The parser marks just plain non-negative integers as unsigned, so -1, 1.5 and a number too
    // big for 64 bits are all refused.
    std::uint64_t count(const char* name) {
        const Json* value = find(name, &Json::is_number_unsigned, "a count");
        return value != nullptr ? value->get<std::uint64_t>() : 0;
    }
    bool flag(const char* name) {
        const Json* value = find(name, &Json::is_boolean, "true or false");
        return value != nullptr && value->get<bool>();
    }
    // The result is a reference into the object read, so it lasts as long as that object. The
    // empty list is static for the same reason: it has to outlive the call.
    const Json& list(const char* name) {
        static const Json kNone = Json::array();
        const Json* value = find(name, &Json::is_array, "a list");
        return value != nullptr ? *value : kNone;
    }
    // With `nullable`, a null gives nothing and is no error. A missing member is still one, since
    // it falls through to text(), which reports it. Without `nullable`, an empty result means the
    // reader has failed.
    std::optional<SiteTime> time(const char* name, bool nullable = false) {
        if (nullable && !failed() && object_.contains(name) && object_[name].is_null())
            return std::nullopt;
        const std::string written = text(name);
        if (failed())
            return std::nullopt;
        const auto read = ::text::readUtcTimestamp(written);
        if (!read) {
            fail("\"" + std::string(name) + "\" is not a time such as 2024-05-01T09:30:00Z");
            return std::nullopt;
        }
        return std::chrono::floor<std::chrono::seconds>(*read);
    }

    bool failed() const { return !error_.empty(); }
    void fail(std::string why) {
        if (error_.empty())
            error_ = std::move(why);
    }

private:
    // `is` is one of Json's own kind tests, called on the member found. The check for an earlier
    // failure comes first, which also keeps a value that is no object from being searched.
    const Json* find(const char* name, bool (Json::*is)() const noexcept, std::string_view kind) {
        if (failed())
            return nullptr;
        const auto found = object_.find(name);
        if (found == object_.end()) {
            fail("no \"" + std::string(name) + "\"");
            return nullptr;
        }
        if (!((*found).*is)()) {
            fail("\"" + std::string(name) + "\" is not " + std::string(kind));
            return nullptr;
        }
        return &*found;
    }

    const Json& object_;
    std::string& error_;
};

// The choices as the pages made them: each name one of the tables' own.
void readChoices(ObjectReader& in, TodayChoices& choices) {
    const std::string areaName = in.text("area");
    const std::string subarea = in.text("subarea");
    const std::string typeId = in.text("typeId");
    const std::uint64_t categoryId = in.count("categoryId");
    if (in.failed())
        return;
    const auto areas = regions();
    const auto area = std::find_if(areas.begin(), areas.end(),
                                   [&](const Region& r) { return r.name == areaName; });
    if (area == areas.end())
        return in.fail("unknown area '" + areaName + "'");
    choices.area = &*area;
    const auto city = std::find(area->cities.begin(), area->cities.end(), subarea);
    // An area with sub-areas needs one of its own names here, and an area without them needs a
    // blank. In the second case `city` stays at the end and the sub-area is left blank.
    if (hasSubareas(*area) ? city == area->cities.end() : !subarea.empty())
        return in.fail("no sub-area '" + subarea + "' in " + areaName);
    // Takes the table's own text, not the local string, which is gone when this function returns.
    if (city != area->cities.end())
        choices.subarea = *city;
    choices.type = postingTypeById(typeId);
    if (choices.type == nullptr)
        return in.fail("unknown type '" + typeId + "'");
    // Looks just among the chosen type's categories, so an ID that belongs to another type is
    // refused even though it exists.
    for (const auto& category : categoriesOf(*choices.type))
        if (static_cast<std::uint64_t>(category.id) == categoryId) {
            choices.categoryId = category.id;
            choices.category = category.label;
            return;
        }
    in.fail("no category " + std::to_string(categoryId) + " of type '" + typeId + "'");
}

// Reads straight through without stopping at a failure: blanks fill the rest, and the single check
// at the end throws the half-read posting away. `error` must come in empty.
std::optional<PublishedPosting> readPosting(const Json& item, std::string& error) {
    ObjectReader in(item, error);
    PublishedPosting posting;
    // "7000000001" gives 1. After a failed read the text is blank and gives no number, so the real
    // cause stays the one reported.
    const auto number = postingNumber(in.text("id"));
    if (!in.failed() && !number)
        in.fail("\"id\" is not a posting's ID");
    posting.number = number.value_or(0);
    posting.address = in.text("address");
    posting.published = in.time("published").value_or(SiteTime{});
    posting.renewed = in.time("renewed", true);
    posting.deleted = in.flag("deleted");
    posting.crypt = in.text("crypt");
    if (!in.failed() && posting.crypt.empty())
        in.fail("\"crypt\" is empty");
    readChoices(in, posting.choices);
    // After an earlier failure list() gives an empty list, so neither this loop nor the next one
    // runs.
    for (const Json& field : in.list("fields")) {
        if (!field.is_array() || field.size() != 2 || !field[0].is_string() ||
            !field[1].is_string()) {
            in.fail("a field is not a pair of strings");
            break;
        }
        posting.fields.push_back({field[0].get<std::string>(), field[1].get<std::string>()});
    }
    for (const Json& held : in.list("pictures")) {
        // Each picture gets an error text of its own, so that the message can be passed on with "a
        // picture: " in front.
        std::string pictureError;
        ObjectReader picture(held, pictureError);
        posting.pictures.push_back(
            {picture.text("name"), picture.count("size"), picture.text("sha256")});
        if (picture.failed()) {
            in.fail("a picture: " + pictureError);
            break;
        }
    }
    if (in.failed())
        return std::nullopt;
    return posting;
}

// A new file beside the old, renamed over it: a site killed meanwhile
// leaves the old file or the new one, whole.
bool writeWhole(const std::string& path, const std::string& text, std::string& error) {
    // mkstemp needs the six X's at the end and overwrites them in place with the name it chose.
    // Staying in the same directory keeps the rename within one file system.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // Readable as the file it replaces was, not only by its owner as mkstemp makes it.
    static_cast<void>(::fchmod(fd, 0644));
    // write may take fewer bytes than offered, so the loop goes on from where it stopped. An
    // interrupted call is tried again; any other failure leaves `written` short, which the check
    // below notices.
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + written, text.size() - written);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            break;
        written += static_cast<std::size_t>(wrote);
    }
    // Saved before close, which can set errno itself.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    // The order matters: the rename is reached just when every byte was written and the close
    // succeeded, so a partial file cannot replace the old one. When the write was complete, errno
    // comes from the close or the rename.
    if (written != text.size() || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " +
                std::strerror(written != text.size() ? writeErrno : errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string postingId(std::uint64_t number) {
    return std::to_string(kFirstPostingId + number);
}

// Numbers start at 1, so 7000000000 itself names no posting. Without the lower bound a smaller ID
// would wrap round in the unsigned subtraction to a huge number.
std::optional<std::uint64_t> postingNumber(std::string_view id) {
    const auto read = writtenNumber(id);
    if (!read || *read <= kFirstPostingId)
        return std::nullopt;
    return *read - kFirstPostingId;
}

// Needs the postings sorted by number. The search stops at the first number not below the one
// asked for, hence the equality test: with postings 1 and 3, asking for 2 lands on 3 and gives
// null.
const PublishedPosting* findPosting(const PostingState& state, std::uint64_t number) {
    const auto found = std::lower_bound(
        state.postings.begin(), state.postings.end(), number,
        [](const PublishedPosting& posting, std::uint64_t n) { return posting.number < n; });
    return found != state.postings.end() && found->number == number ? &*found : nullptr;
}

// as_const picks the overload above; without it this one would call itself. Casting const away is
// allowed because `state` came in as non-const. The pointer holds until the list of postings is
// changed.
PublishedPosting* findPosting(PostingState& state, std::uint64_t number) {
    return const_cast<PublishedPosting*>(findPosting(std::as_const(state), number));
}

std::string stateText(const PostingState& state) {
    Json postings = Json::array();
    for (const auto& posting : state.postings)
        postings.push_back(postingJson(posting));
    const Json all = {{"published", state.published}, {"postings", std::move(postings)}};
    // Bytes that are not valid UTF-8 are replaced; the default handler would throw.
    return all.dump(1, ' ', false, Json::error_handler_t::replace) + '\n';
}

std::optional<PostingState> readStateText(std::string_view text, std::string& error) {
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    ObjectReader in(json, error);
    PostingState state;
    state.published = in.count("published");
    const Json& postings = in.list("postings");
    if (in.failed())
        return std::nullopt;
    for (std::size_t i = 0; i < postings.size(); ++i) {
        std::string why;
        auto posting = readPosting(postings[i], why);
        // An ID may not pass the count of published ads, nor come twice. With a count of 3,
        // 7000000003 is accepted and 7000000004 refused. The list built so far is already sorted,
        // so findPosting works on it.
        if (posting &&
            (posting->number > state.published || findPosting(state, posting->number) != nullptr)) {
            why = "ID " + postingId(posting->number) +
                  (posting->number > state.published ? " beyond the count of published ads"
                                                     : " twice");
            posting.reset();
        }
        if (!posting) {
            error = "posting " + std::to_string(i + 1) + ": " + why;
            return std::nullopt;
        }
        // Inserted in its place, so the text may list the postings in any order and the state
        // still ends up sorted.
        const auto at = std::upper_bound(
            state.postings.begin(), state.postings.end(), posting->number,
            [](std::uint64_t n, const PublishedPosting& p) { return n < p.number; });
        state.postings.insert(at, std::move(*posting));
    }
    return state;
}

// Both members are set at the very end, so a failure anywhere leaves the store as it was.
bool PostingStore::open(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    PostingState state;
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) {
            error = "cannot read state file " + path + ": " + std::strerror(errno);
            return false;
        }
        std::string why;
        // An empty file skips the parser, which would refuse it as not JSON.
        if (const std::string all = text.str(); !all.empty()) {
            auto read = readStateText(all, why);
            if (!read) {
                error = "cannot read state file " + path + ": " + why;
                return false;
            }
            state = std::move(*read);
        }
    } else if (errno != ENOENT) {
        // A file that exists but cannot be opened has to stop here, or the write below could put
        // an empty state in its place.
        error = "cannot read state file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!writeWhole(path, stateText(state), error))
        return false;
    path_ = path;
    state_ = std::move(state);
    return true;
}

// `next` is a whole new state, so a caller edits a copy of state() and hands it over. The file is
// written first; if that fails, memory still matches the old file.
bool PostingStore::replace(PostingState next) {
    if (std::string error; !path_.empty() && !writeWhole(path_, stateText(next), error))
        return false;
    state_ = std::move(next);
    return true;
}

} // namespace quillmoor::localsite
