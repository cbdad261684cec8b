// Posts the sample rows through the local site with playwright-core driving
// Debian's chromium, step by step as quillmoor does, and prints the time.
// usage: node batch.mjs HOME_URL [ROWS]   (ROWS: the sample's three, repeated; default 3)
import { chromium } from "playwright-core";

const sample = [
  ["Texas", "Austin", "austin.seller@example.com"],
  ["Ontario", "Toronto", "toronto.seller@example.com"],
  ["California", "San Diego", "sandiego.seller@example.com"],
];
const home = process.argv[2];
const count = Number(process.argv[3] || 3);
const rows = Array.from({ length: count }, (_, i) => sample[i % sample.length]);
const started = performance.now();
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
const page = await browser.newPage();
const follow = async (text) => {
  await Promise.all([page.waitForLoadState("load"), page.getByRole("link", { name: text, exact: false }).first().click()]);
  await page.waitForLoadState("load");
};
for (const [region, city, email] of rows) {
  await page.goto(home);
  await follow(region);
  await follow(city);
  await follow("post to classifieds");
  await follow("for sale / wanted");
  await follow("furniture");
  await page.fill("[name=PostingTitle]", "Solid oak dining table");
  await page.fill("[name=PostingBody]", "Solid oak dining table with six chairs.\nGood condition, collect only.");
  await page.fill("[name=Ask]", "250");
  await page.fill("[name=GeographicArea]", city);
  await page.fill("[name=FromEMail]", email);
  await Promise.all([page.waitForNavigation(), page.click("[name=previewForm]")]);
  await Promise.all([page.waitForNavigation(), page.click("[name=finishForm]")]);
  await Promise.all([page.waitForNavigation(), page.click("[name=finishForm]")]);
  await follow("help pages");
  await follow("click here to have your self-publishing email(s) re-sent");
  await page.fill("[name=email]", email);
  await Promise.all([page.waitForNavigation(), page.click(`input[value="resend" i]`)]);
}
await page.goto(home);
await browser.close();
console.log(`playwright ${count}-row batch, browser start included: ${((performance.now() - started) / 1000).toFixed(2)} s`);
