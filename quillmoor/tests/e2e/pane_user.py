"""A user at the pane, played through the DevTools protocol of the pane's browser.

What he does reaches the page as real input events: mouse presses and key
strokes where he would make them, and files given to a file input as a file
dialog would give them. The page's DOM is read to find where things are; it
is never changed by script.
"""
import json
import time
import urllib.request

import websocket  # Debian's python3-websocket


class PaneUser:
    def __init__(self, port, timeout=60):
        deadline = time.time() + timeout
        while True:
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/json" % port, timeout=5) as answer:
                    pages = [p for p in json.load(answer) if p.get("type") == "page"]
                if pages:
                    break
            except OSError:
                pass
            if time.time() > deadline:
                raise RuntimeError("the pane's DevTools port %d did not answer" % port)
            time.sleep(0.3)
        self.socket = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=30)
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})

    def read(self, expression):
        """What a script reading the page finds; it changes nothing."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout=30, what=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                if self.read(expression):
                    return
            except (RuntimeError, websocket.WebSocketException):
                pass
            time.sleep(0.1)
        raise RuntimeError("waited in vain for " + (what or expression))

    def wait_for_page(self, address_part, timeout=30):
        self.wait_for("location.href.includes(%s) && document.readyState === 'complete'"
                      % json.dumps(address_part), timeout, "a page at *" + address_part + "*")
        time.sleep(0.3)  # the pane's own look at the page first

    def _node(self, selector):
        root = self.call("DOM.getDocument", depth=0)["root"]["nodeId"]
        node = self.call("DOM.querySelector", nodeId=root, selector=selector)["nodeId"]
        if not node:
            raise RuntimeError("no element " + selector)
        return node

    def _centre(self, selector):
        self.call("DOM.scrollIntoViewIfNeeded", nodeId=self._node(selector))
        box = self.read("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                        " return [r.left + r.width / 2, r.top + r.height / 2]; })()"
                        % json.dumps(selector))
        return box

    def click(self, selector):
        x, y = self._centre(selector)
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      clickCount=0 if kind == "mouseMoved" else 1)

    def type_into(self, selector, text):
        self.click(selector)
        self.call("Input.insertText", text=text)

    def key(self, key, code, keycode):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                      windowsVirtualKeyCode=keycode)

    def choose(self, selector, option_text):
        """A list chosen from the keyboard: focused, then the option's first letters typed."""
        self.call("DOM.focus", nodeId=self._node(selector))
        for letter in option_text:
            self.call("Input.dispatchKeyEvent", type="char", text=letter)
            time.sleep(0.02)
        self.key("Tab", "Tab", 9)

    def choose_files(self, selector, paths):
        self.call("DOM.setFileInputFiles", nodeId=self._node(selector), files=paths)

    def close(self):
        self.socket.close()
