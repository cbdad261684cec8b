#include "flow_writer.h"

#include "flow_verbs.h"

#include <yaml-cpp/yaml.h>

#include <sstream>

namespace quillmoor {
namespace {

// A text as YAML writes it: plain where that reads back the same, else quoted.
std::string scalar(const std::string& text) {
    YAML::Emitter emitter;
    emitter << text;
    return emitter.c_str();
}

// A text inside a list: what would end or split the list is quoted.
std::string listItem(const std::string& text) {
    if (text.find_first_of("[]{},") == std::string::npos)
        return scalar(text);
    YAML::Emitter emitter;
    emitter << YAML::DoubleQuoted << text;
    return emitter.c_str();
}

// One text, or several tried in order: "[a, b]".
std::string texts(const std::string& first, const std::vector<std::string>& others) {
    if (others.empty())
        return scalar(first);
    std::string list = "[" + listItem(first);
    for (const std::string& other : others)
        list += ", " + listItem(other);
    return list + "]";
}

void comment(std::ostringstream& out, const std::string& indent, const std::string& note) {
    std::istringstream lines(note);
    for (std::string line; std::getline(lines, line);)
        out << indent << "# " << line << "\n";
}

void writeAction(std::ostringstream& out, const std::string& indent, const FlowAction& action) {
    comment(out, indent, action.note);
    const FlowVerbForm& form = flowVerbForm(action.verb);
    const std::string more = indent + "  ";
    if (form.target != FlowVerbForm::Target::Required && action.target.empty())
        out << indent << "- " << form.key << "\n";
    else
        out << indent << "- " << form.key << ": " << texts(action.target, action.otherTargets)
            << "\n";
    if (form.takesValue)
        out << more << "to: " << scalar(action.value) << "\n";
    if (form.takesGroup && !action.in.empty())
        out << more << "in: " << texts(action.in, action.otherGroups) << "\n";
    if (!action.otherBy.empty()) {
        out << more << "by: [" << flowMatchName(action.by);
        for (const FlowMatch way : action.otherBy)
            out << ", " << flowMatchName(way);
        out << "]\n";
    } else if (action.by != form.match) {
        out << more << "by: " << flowMatchName(action.by) << "\n";
    }
    if (action.optional)
        out << more << "optional: true\n";
    if (action.publishes)
        out << more << "publishes: true\n";
    if (action.condition)
        out << more << (action.condition->unless ? "unless: " : "if: ")
            << scalar(action.condition->value) << "\n";
}

void writeActions(std::ostringstream& out, const std::string& indent,
                  const std::vector<FlowAction>& actions) {
    for (const FlowAction& action : actions)
        writeAction(out, indent, action);
}

void writePage(std::ostringstream& out, const FlowPage& page) {
    comment(out, "  ", page.note);
    out << "  - page: " << scalar(page.name) << "\n";
    const PageRecognition& when = page.recognise;
    if (!when.empty()) {
        out << "    when:\n";
        if (!when.address.empty())
            out << "      address: " << scalar(when.address) << "\n";
        if (!when.text.empty())
            out << "      holds text: " << scalar(when.text) << "\n";
        if (!when.element.empty())
            out << "      holds element: " << scalar(when.element) << "\n";
    }
    if (!page.actions.empty()) {
        out << "    do:\n";
        writeActions(out, "      ", page.actions);
    }
    if (page.outcome)
        out << "    outcome: " << flowOutcomeName(*page.outcome) << "\n";
    if (!page.words.empty())
        out << "    words: "
            << texts(page.words.front(),
                     std::vector<std::string>(page.words.begin() + 1, page.words.end()))
            << "\n";
}

} // namespace

std::string writeFlow(const Flow& flow, const std::vector<std::string>& heading) {
    std::ostringstream out;
    for (const std::string& line : heading)
        out << "# " << line << "\n";
    if (!heading.empty())
        out << "\n";
    out << "flow: " << scalar(flow.name) << "\n";
    if (flow.counted)
        out << "counted: true\n";
    if (!flow.homePage.empty())
        out << "home page: " << scalar(flow.homePage) << "\n";
    if (!flow.start.empty()) {
        out << "\nstart:\n";
        writeActions(out, "  ", flow.start);
    }
    out << "\npages:\n";
    for (std::size_t i = 0; i < flow.pages.size(); ++i) {
        if (i > 0)
            out << "\n";
        writePage(out, flow.pages[i]);
    }
    return out.str();
}

} // namespace quillmoor
