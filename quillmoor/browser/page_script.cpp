/*
 * Holds the JavaScript that runs inside pages and builds the calls that start it. Each script is
 * one function expression in parentheses, and the builders append the argument list, with strings
 * written as JSON. The scripts meet in window.__quillmoorSnapshots: a snapshot stores its elements
 * there under a generation, and an action batch finds them again by generation and index. They
 * must therefore run in the same script world of the same document, or no action finds its
 * element. Events that happen later, such as a load, a user's input or an answered file chooser,
 * come back as console lines starting with the tag.
 */
#include "page_script.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quillmoor::browser {
namespace {

// Runs in the application world: page scripts cannot see it, and replacing
// console.log, JSON or prototypes in the page does not reach it. Injected as
// the document is created, so its load listener comes before any of the
// page's and a page stopping the event's propagation cannot hide the load.
// A top-level document sends its snapshot along with its completion (when it
// is not too large), which spares the pane a round trip per step. Its token
// lies far above the pane's own counters and is new for every document, so an
// action meant for another document never matches it.
constexpr const char* kCompletion = R"js(
(function (tag, snapshot, cap, carryLimit) {
  'use strict';
  const top = window === window.top;
  const say = (kind, extra) => console.log(tag + ' ' + kind + ' ' + location.href + (extra || ''));
  if (top)
    say('begin');
  const carried = () => {
    try {
      const words = crypto.getRandomValues(new Uint32Array(2));
      const json = snapshot(2 ** 52 + (words[0] & 0xfffff) * 2 ** 32 + words[1], cap, 'carried');
      return json.length <= carryLimit ? '\n' + json : '';
    } catch (e) {
      return '';
    }
  };
  // The page's snapshot waits for the page's own load listeners to finish.
  const report = () => (top ? setTimeout(() => say('top', carried()), 0) : say('frame'));
  const state = Object.getOwnPropertyDescriptor(Document.prototype, 'readyState').get;
  if (state.call(document) === 'complete')
    report();
  else
    window.addEventListener('load', report, { once: true });
})
)js";

// document.all, in order. Properties are read through the prototypes'
// getters: a form's controls shadow its own properties ("name", "tagName",
// "getAttribute"), and images and forms shadow the document's ("all", "URL").
constexpr const char* kSnapshot = R"js(
(function (generation, cap, slot) {
  'use strict';
  const wordCap = 2000;
  const textCap = 1000000;
  const getter = (type, property) => Object.getOwnPropertyDescriptor(type.prototype, property).get;
  const allOf = getter(Document, 'all');
  const urlOf = getter(Document, 'URL');
  const baseOf = getter(Node, 'baseURI');
  const tagOf = getter(Element, 'tagName');
  const namespaceOf = getter(Element, 'namespaceURI');
  const innerOf = getter(Element, 'innerHTML');
  const attribute = Element.prototype.getAttribute;
  const attributeNamesOf = Element.prototype.getAttributeNames;
  const typeOf = getter(HTMLInputElement, 'type');
  const checkedOf = getter(HTMLInputElement, 'checked');
  const multipleOf = getter(HTMLInputElement, 'multiple');
  const optionsOf = getter(HTMLSelectElement, 'options');
  const optionTextOf = getter(HTMLOptionElement, 'text');
  const optionValueOf = getter(HTMLOptionElement, 'value');
  const contentOf = getter(Node, 'textContent');
  const bodyOf = getter(Document, 'body');
  const innerTextOf = getter(HTMLElement, 'innerText');
  const rectsOf = Element.prototype.getClientRects;
  const styleOf = window.getComputedStyle;
  const labelled = [HTMLInputElement, HTMLSelectElement, HTMLTextAreaElement, HTMLButtonElement];
  // Each kind's getter once, not once an element.
  const labelsOf = labelled.map((type) => [type, getter(type, 'labels')]);
  const worded = ['BUTTON', 'OPTION', 'LABEL', 'LEGEND', 'H1', 'H2', 'H3', 'P', 'LI'];
  const XHTML = 'http://www.w3.org/1999/xhtml';
  const text = (v) => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');
  const words = (v) => text(v).replace(/\s+/g, ' ').trim().slice(0, wordCap);
  // Every attribute a selector may test beyond the columns of their own, as
  // name, value, name, value...
  const ownColumns = ['name', 'id', 'class', 'role', 'value', 'type'];
  const attributesOf = (element) => {
    const flat = [];
    for (const name of attributeNamesOf.call(element).slice(0, 64)) {
      const lower = name.toLowerCase();
      if (!ownColumns.includes(lower))
        flat.push(lower, text(attribute.call(element, name)).slice(0, wordCap));
    }
    return flat;
  };
  // Elements a flow may name: form controls, links, and blocks marked out by the page.
  const marked = (element, tag) =>
    worded.includes(tag) || labelled.some((type) => element instanceof type) || tag === 'A' ||
    attribute.call(element, 'id') || attribute.call(element, 'class') ||
    attribute.call(element, 'role');
  const labelOf = (element) => {
    const aria = attribute.call(element, 'aria-label');
    if (aria)
      return words(aria);
    const kind = labelsOf.find(([type]) => element instanceof type);
    if (!kind)
      return '';
    const labels = kind[1].call(element);
    return labels ? words(Array.prototype.map.call(labels, (l) => contentOf.call(l)).join(' ')) : '';
  };
  const shown = (element) =>
    rectsOf.call(element).length > 0 && styleOf(element).visibility !== 'hidden';
  const choices = (element) =>
    element instanceof HTMLSelectElement
      ? Array.prototype.map.call(optionsOf.call(element),
                                 (o) => [words(optionTextOf.call(o)), optionValueOf.call(o)])
      : [];
  const address = (element) => {
    const href = element.href;
    if (typeof href === 'string')
      return href;
    if (href && typeof href.baseVal === 'string') {
      try { return new URL(href.baseVal, baseOf.call(document)).href; } catch (e) { return ''; }
    }
    return '';
  };
  const all = allOf.call(document);
  const total = all.length;
  const count = Math.min(total, cap);
  const kept = new Array(count);
  const rows = new Array(count);
  for (let i = 0; i < count; ++i) {
    const element = all[i];
    kept[i] = element;
    const tag = tagOf.call(element);
    rows[i] = [
      tag,
      attribute.call(element, 'name') || '',
      attribute.call(element, 'id') || '',
      text(element.value),
      address(element),
      tag.toUpperCase() === 'A' ? innerOf.call(element) : '',
      namespaceOf.call(element) === XHTML ? 1 : 0,
      element instanceof HTMLInputElement ? typeOf.call(element) : '',
      attributesOf(element),
    ];
    if (marked(element, tag.toUpperCase())) {
      const input = element instanceof HTMLInputElement;
      rows[i].push(
        attribute.call(element, 'class') || '',
        attribute.call(element, 'role') || '',
        labelOf(element),
        words(contentOf.call(element)),
        input && checkedOf.call(element) ? 1 : 0,
        shown(element) ? 1 : 0,
        input && multipleOf.call(element) ? 1 : 0,
        choices(element));
    }
  }
  const body = bodyOf.call(document);
  const pageText = body instanceof HTMLElement ? text(innerTextOf.call(body)).slice(0, textCap) : '';
  const held = window.__quillmoorSnapshots || (window.__quillmoorSnapshots = {});
  held[slot] = { generation: generation, elements: kept };
  return JSON.stringify({
    generation: generation, url: urlOf.call(document), truncated: total > count, elements: rows,
    text: pageText });
})
)js";

// Per action so that one failing element (a file input refuses a value)
// leaves the rest of the batch done. Methods come from the prototypes for the
// same shadowing reason as in the snapshot. Also tells whether a click set off
// a navigation of the whole page to a web address: a followed link or a
// script's move starts one at once, a form is sent in a later task, so a form
// counts from its submit event when nothing cancelled it, the form goes to
// the web and its answer replaces this page.
// A file choice readies its input and gives the point the pane clicks on: a
// script's click opens no file chooser without a user's gesture. When the
// chooser's answer changes the input, its form is sent and the outcome logged
// under `tag` as "upload leaving" or "upload staying".
constexpr const char* kActionBatch = R"js(
(function (actions, tag) {
  'use strict';
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const unlisten = EventTarget.prototype.removeEventListener;
  const setAttribute = Element.prototype.setAttribute;
  const attribute = Element.prototype.getAttribute;
  const hasAttribute = Element.prototype.hasAttribute;
  const click = HTMLElement.prototype.click;
  const getter = (type, property) => Object.getOwnPropertyDescriptor(type.prototype, property).get;
  const actionOf = getter(HTMLFormElement, 'action');
  const methodOf = getter(HTMLFormElement, 'method');
  const targetOf = getter(HTMLFormElement, 'target');
  const baseOf = getter(Node, 'baseURI');
  const inputTypeOf = getter(HTMLInputElement, 'type');
  const buttonTypeOf = getter(HTMLButtonElement, 'type');
  const formOf = getter(HTMLInputElement, 'form');
  const controlsOf = getter(HTMLFormElement, 'elements');
  const controlOf = getter(HTMLLabelElement, 'control');
  const requestSubmit = HTMLFormElement.prototype.requestSubmit;
  const scrollIntoView = Element.prototype.scrollIntoView;
  const rectOf = Element.prototype.getBoundingClientRect;
  const elementAt = Document.prototype.elementFromPoint;
  const log = console.log;
  const held = window.__quillmoorSnapshots || {};
  const keptUnder = (generation) =>
    [held.asked, held.carried].find((kept) => kept && kept.generation === generation);

  const toTheWeb = (address) => {
    try {
      const scheme = new URL(address, baseOf.call(document)).protocol;
      return scheme === 'http:' || scheme === 'https:';
    } catch (e) {
      return false;
    }
  };
  const moves = [];
  const submits = [];
  const onMove = (event) => moves.push(event);
  const onSubmit = (event) => submits.push(event);
  const history = window.navigation;
  if (history)
    listen.call(history, 'navigate', onMove);
  listen.call(document, 'submit', onSubmit, true);

  const isSubmit = (control) =>
    (control instanceof HTMLInputElement && inputTypeOf.call(control) === 'submit') ||
    (control instanceof HTMLButtonElement && buttonTypeOf.call(control) === 'submit');
  const sendForm = (input) => {
    const form = formOf.call(input);
    if (!form)
      return [];
    const sentNow = [];
    const keep = (event) => sentNow.push(event);
    listen.call(document, 'submit', keep, true);
    try {
      const button = Array.prototype.find.call(controlsOf.call(form), isSubmit);
      if (button)
        click.call(button);
      else
        requestSubmit.call(form);
    } catch (e) {
    }
    unlisten.call(document, 'submit', keep, true);
    return sentNow;
  };
  // The centre of the input when a click there reaches it (or its label).
  // `send`: the input's form is sent once it has the files; else the page's
  // own script takes them.
  const readyUpload = (input, send) => {
    if (!(input instanceof HTMLInputElement) || inputTypeOf.call(input) !== 'file')
      throw new TypeError('not a file input');
    scrollIntoView.call(input, { block: 'center', inline: 'center' });
    const box = rectOf.call(input);
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    const hit = elementAt.call(document, x, y);
    if (!(box.width > 0 && box.height > 0) ||
        !(hit === input || (hit instanceof HTMLLabelElement && controlOf.call(hit) === input)))
      throw new TypeError('file input out of reach');
    listen.call(input, 'change',
                () => log(tag + ' upload ' +
                          (send && sendForm(input).some(sent) ? 'leaving' : 'staying')),
                { once: true });
    return [x, y];
  };

  let applied = 0;
  let upload = null;
  for (const [kind, generation, index, value] of actions) {
    const kept = keptUnder(generation);
    if (!kept)
      continue;
    const element = kept.elements[index];
    if (!element)
      continue;
    try {
      if (kind === 'value') {
        if ('value' in element)
          element.value = value;
        else
          setAttribute.call(element, 'value', value);
        dispatch.call(element, new Event('input', { bubbles: true }));
        dispatch.call(element, new Event('change', { bubbles: true }));
      } else if (kind === 'file' || kind === 'files') {
        if (upload)
          throw new TypeError('one file choice per batch');
        upload = readyUpload(element, kind === 'file');
      } else if (element instanceof HTMLElement) {
        click.call(element);
      } else {
        dispatch.call(element, new MouseEvent('click', { bubbles: true, cancelable: true }));
      }
      ++applied;
    } catch (e) {
    }
  }

  if (history)
    unlisten.call(history, 'navigate', onMove);
  unlisten.call(document, 'submit', onSubmit, true);
  const byButton = (button, name, fallback) =>
    button && hasAttribute.call(button, name) ? attribute.call(button, name) : fallback;
  const replacesPage = (target) => ['', '_self', '_top', '_parent'].includes(target.toLowerCase());
  const sent = (event) => {
    const form = event.target;
    const button = event.submitter;
    return event.isTrusted && !event.defaultPrevented &&
      byButton(button, 'formmethod', methodOf.call(form)).toLowerCase() !== 'dialog' &&
      toTheWeb(byButton(button, 'formaction', actionOf.call(form))) &&
      replacesPage(byButton(button, 'formtarget', targetOf.call(form)));
  };
  const leaving =
    moves.some((event) => !event.defaultPrevented && !event.destination.sameDocument &&
                          toTheWeb(event.destination.url)) ||
    submits.some(sent);
  return [applied, actions.length - applied, leaving, upload];
})
)js";

// Injected into the top-level document while a flow is recorded: the user's
// own input events (a script's are not trusted, and not told), each as a
// line "`tag` input JSON". A password's value is never part of it.
constexpr const char* kRecording = R"js(
(function (tag) {
  'use strict';
  if (window !== window.top)
    return;
  const getter = (type, property) => Object.getOwnPropertyDescriptor(type.prototype, property).get;
  const attribute = Element.prototype.getAttribute;
  const closest = Element.prototype.closest;
  const tagOf = getter(Element, 'tagName');
  const contentOf = getter(Node, 'textContent');
  const inputTypeOf = getter(HTMLInputElement, 'type');
  const inputValueOf = getter(HTMLInputElement, 'value');
  const checkedOf = getter(HTMLInputElement, 'checked');
  const multipleOf = getter(HTMLInputElement, 'multiple');
  const filesOf = getter(HTMLInputElement, 'files');
  const textAreaValueOf = getter(HTMLTextAreaElement, 'value');
  const optionsOf = getter(HTMLSelectElement, 'selectedOptions');
  const optionTextOf = getter(HTMLOptionElement, 'text');
  const optionValueOf = getter(HTMLOptionElement, 'value');
  const hrefOf = getter(HTMLAnchorElement, 'href');
  const byName = Document.prototype.getElementsByName;
  const bodyOf = getter(Document, 'body');
  const innerTextOf = getter(HTMLElement, 'innerText');
  const labelled = [HTMLInputElement, HTMLSelectElement, HTMLTextAreaElement, HTMLButtonElement];
  const labelsOf = labelled.map((type) => [type, getter(type, 'labels')]);
  const text = (v) => (typeof v === 'string' ? v : '');
  const words = (v) => text(v).replace(/\s+/g, ' ').trim().slice(0, 2000);
  const log = console.log;
  const labelOf = (element) => {
    const aria = attribute.call(element, 'aria-label');
    if (aria)
      return words(aria);
    const kind = labelsOf.find(([type]) => element instanceof type);
    const labels = kind ? kind[1].call(element) : null;
    return labels ? words(Array.prototype.map.call(labels, (l) => contentOf.call(l)).join(' ')) : '';
  };
  const target = (element) => {
    const name = attribute.call(element, 'name') || '';
    const input = element instanceof HTMLInputElement;
    const button = element instanceof HTMLButtonElement;
    // What a password field holds is never told, as a caption or a value.
    const secret = input && inputTypeOf.call(element) === 'password';
    return {
      tag: tagOf.call(element).toUpperCase(),
      type: input ? inputTypeOf.call(element) : text(attribute.call(element, 'type')).toLowerCase(),
      name: name,
      id: attribute.call(element, 'id') || '',
      label: labelOf(element),
      caption: secret ? '' : words(input ? inputValueOf.call(element) : contentOf.call(element)),
      value: (input || button) && !secret ? text(attribute.call(element, 'value')) : '',
      href: element instanceof HTMLAnchorElement ? text(hrefOf.call(element)) : '',
      nameShared: name !== '' && byName.call(document, name).length > 1,
    };
  };
  const pageLines = () => {
    const body = bodyOf.call(document);
    const all = body instanceof HTMLElement ? text(innerTextOf.call(body)) : '';
    return all.split('\n').map((line) => line.trim()).filter((line) => line).slice(0, 300)
      .map((line) => line.slice(0, 300));
  };
  const send = (record) => log(tag + ' input ' + JSON.stringify(record));
  const buttonTypes = ['submit', 'image', 'button', 'reset'];
  window.addEventListener('click', (event) => {
    if (!event.isTrusted || !(event.target instanceof Element))
      return;
    const element = closest.call(event.target, 'a[href], button, input');
    if (!element)
      return;
    if (element instanceof HTMLAnchorElement)
      send({ kind: 'link', target: target(element) });
    else if (element instanceof HTMLButtonElement ||
             (element instanceof HTMLInputElement && buttonTypes.includes(inputTypeOf.call(element))))
      send({ kind: 'press', target: target(element), lines: pageLines() });
  }, true);
  window.addEventListener('change', (event) => {
    const element = event.target;
    if (!event.isTrusted || !(element instanceof Element))
      return;
    if (element instanceof HTMLSelectElement) {
      const chosen = optionsOf.call(element)[0];
      if (chosen)
        send({ kind: 'chosen', target: target(element), value: words(optionTextOf.call(chosen)),
               optionValue: text(optionValueOf.call(chosen)) });
    } else if (element instanceof HTMLTextAreaElement) {
      send({ kind: 'typed', target: target(element), value: text(textAreaValueOf.call(element)) });
    } else if (element instanceof HTMLInputElement) {
      const type = inputTypeOf.call(element);
      if (type === 'checkbox')
        send({ kind: 'checkbox', target: target(element), checked: checkedOf.call(element) });
      else if (type === 'radio' && checkedOf.call(element))
        send({ kind: 'radio', target: target(element) });
      else if (type === 'file')
        send({ kind: 'files', target: target(element), multiple: multipleOf.call(element),
               files: Array.prototype.map.call(filesOf.call(element) || [], (f) => f.name) });
      else if (type === 'password')
        send({ kind: 'password', target: target(element) });
      else if (!buttonTypes.includes(type) && type !== 'hidden')
        send({ kind: 'typed', target: target(element), value: text(inputValueOf.call(element)) });
    }
  }, true);
})
)js";

// Compact JSON doubles as JavaScript source, so quotes, backslashes and line breaks in a value are
// escaped and cannot end the literal they stand in. A JSON document's root has to be an array or
// an object, so the builders wrap a lone string in an array and cut the brackets off again: the
// tag a"b becomes ["a\"b"], then mid(1) and chopped(1) leave "a\"b", quotes included.
QString jsonText(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

// The script logs "begin" at once in a top-level document, then "top" after its load, or "frame"
// for a document in a frame, each followed by the address. The carried snapshot follows "top" on a
// new line. `carryLimit` is compared with the JSON's length in UTF-16 units; a longer one is left
// out, yet its elements stay held in the `carried` slot. The token runs from 2^52 to 2^53 - 1, the
// largest range end that a JavaScript number still counts up to exactly. Run it once per document,
// since each run reports the load again.
QString completionScript(const QString& tag, int maxElements, int carryLimit) {
    // The snapshot function goes in as an argument, not as a call: the completion script calls it
    // itself once the load is over, with a fresh token and the slot name 'carried'. That works
    // because the script texts end at their closing parenthesis; a semicolon there would break
    // this argument list, and would cut the other scripts off from the call appended to them. The
    // arguments follow the order (tag, snapshot, cap, carryLimit). The last two are both plain
    // numbers, so swapping them would raise no error and just apply the wrong limits.
    return QString::fromUtf8(kCompletion) + QLatin1Char('(') +
           jsonText(QJsonArray{tag}).mid(1).chopped(1) + QLatin1Char(',') +
           QString::fromUtf8(kSnapshot) + QLatin1Char(',') + QString::number(maxElements) +
           QLatin1Char(',') + QString::number(carryLimit) + QLatin1String(");");
}

// The listeners sit on the window in the capture phase, so they run before handlers on the
// elements, and the lines sent with a press show the page's text before those handlers change it.
// Clicks tell of links and buttons; text, choices, boxes and files are told on `change`, so a
// typed value comes when the field commits it and not at each key. A click on a word inside a link
// is told as the link, found through closest(). The `kind` words and keys are the ones
// readUserInput looks up, so both sides must change together.
QString recordingScript(const QString& tag) {
    // Each run adds new listeners, so running this twice in one document would tell every input
    // twice. In a frame the script returns before adding any. The tag is the one argument and
    // starts each line, as in `tag` input {"kind":"link",...}.
    return QString::fromUtf8(kRecording) + QLatin1Char('(') +
           jsonText(QJsonArray{tag}).mid(1).chopped(1) + QLatin1String(");");
}

// The script returns JSON text with one row per element in document order, up to `maxElements`:
// with a limit of 1000, a page of 1200 elements gives 1000 rows and `truncated` true. A row has 9
// columns, or 17 when the element is a control, a link, a worded block or has an id, class or
// role, so a reader must check the length before using the later ones. The row's position is the
// index a PageAction names. The elements themselves are kept, so index 5 still means the same
// element after the page inserts another before it.
QString snapshotScript(std::uint64_t generation, int maxElements) {
    // The slot 'asked' is separate from the 'carried' one the completion script fills, so asking
    // for a snapshot does not drop the carried one. Within a slot the newer replaces the older:
    // after generations 7 and 8 were asked for, an action for 7 finds nothing. The two slots are
    // searched by generation alone, so a number given here must not equal a carried token.
    // Counters below 2^52 cannot, and they are also exact as JavaScript numbers.
    return QString::fromUtf8(kSnapshot) + QLatin1Char('(') + QString::number(generation) +
           QLatin1Char(',') + QString::number(maxElements) + QLatin1String(",'asked');");
}

// The script answers [applied, not applied, leaving, upload]. Three actions of which one names a
// replaced snapshot give [2,1,false,null] when nothing navigates; a missing index or an action
// that throws counts as not applied too, and the rest go on. An empty batch gives
// [0,0,false,null]. `upload` is the point to click, in viewport coordinates, once a file input was
// readied; a second file choice in the same batch is refused. Its outcome comes later, as a
// console line under `tag`, because the chooser is answered after the batch has returned.
QString actionBatchScript(const std::vector<PageAction>& actions, const QString& tag) {
    // Rows keep the order of `actions`, and the script applies them in that order, so a value set
    // before a click is in place when the click's handlers run.
    QJsonArray rows;
    for (const PageAction& action : actions) {
        // The words are the script's side of PageAction::Kind. There "file" and "files" ready an
        // input in the same way, but with "file" the form is sent after the input changes, while
        // "files" leaves sending to the page and so logs "staying". A new kind needs both a row
        // here and a branch in the script.
        static constexpr struct {
            PageAction::Kind kind;
            const char* word;
        } kKinds[] = {{PageAction::Kind::SetValue, "value"},
                      {PageAction::Kind::Click, "click"},
                      {PageAction::Kind::ChooseFile, "file"},
                      {PageAction::Kind::ChooseFiles, "files"}};
        // Decides whether the row's last place carries text. For the other kinds it is an empty
        // string, which keeps every row at four places; the script takes them apart by position as
        // kind, generation, index and value, so their order matters as well. A generation goes as
        // a double since JSON numbers are read as doubles in the page, and the script compares it
        // with ===. Up to 2^53 this is exact, which covers the carried tokens; 2^53 + 1 would
        // round to 2^53 and no longer name its own snapshot.
        const bool setValue = action.kind == PageAction::Kind::SetValue;
        // A kind without a row in the table goes out as a click, and the script's last branches
        // likewise treat any word they do not know as one.
        const char* word = "click";
        for (const auto& entry : kKinds)
            if (entry.kind == action.kind)
                word = entry.word;
        // The path stays with the pane: the page learns only the file's name.
        rows.append(QJsonArray{
            QString::fromLatin1(word),
            static_cast<double>(action.generation),
            action.index,
            setValue ? QString::fromStdString(action.value) : QString(),
        });
    }
    return QString::fromUtf8(kActionBatch) + QLatin1Char('(') + jsonText(rows) + QLatin1Char(',') +
           jsonText(QJsonArray{tag}).mid(1).chopped(1) + QLatin1String(");");
}

} // namespace quillmoor::browser
