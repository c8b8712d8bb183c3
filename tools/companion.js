#!/usr/bin/env node
// Plays a customer's companion app against the local Firestore emulator, to try a hub by hand (and
// for tests): books a console, joins the hub as an online customer, lists the hub's documents.
//
//   node tools/companion.js book HUB CONSOLE [--name NAME] [--uid UID]
//   node tools/companion.js join HUB [--name NAME] [--uid UID] [--email EMAIL] [--photo URL]
//   node tools/companion.js list HUB
//   node tools/companion.js verify EMAIL
//
// "verify" plays the hub owner's mail box instead: it follows the newest verification link the
// Authentication emulator would have e-mailed to EMAIL.
//
// HUB is the hub owner's account uid, or the owner's e-mail address, which the local Authentication
// emulator turns into the uid. The emulators are the ones FIRESTORE_EMULATOR_HOST (default
// 127.0.0.1:8080) and FIREBASE_AUTH_EMULATOR_HOST (default 127.0.0.1:9099) name, the project the one
// GCLOUD_PROJECT names (default demo-velmo, the program's development setting).
"use strict";
const path = require("path");
const crypto = require("crypto");
const grpc = require("@grpc/grpc-js");
const protoLoader = require("@grpc/proto-loader");

const usage = `usage:
  node tools/companion.js book HUB CONSOLE [--name NAME] [--uid UID]
  node tools/companion.js join HUB [--name NAME] [--uid UID] [--email EMAIL] [--photo URL]
  node tools/companion.js list HUB
  node tools/companion.js verify EMAIL`;

function fail(message) {
  console.error(message);
  process.exit(2);
}

// Positional arguments and --name value options.
function parse(argv) {
  const positional = [];
  const options = {};
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i].startsWith("--")) {
      if (i + 1 >= argv.length) fail(`${argv[i]} needs a value\n${usage}`);
      options[argv[i].slice(2)] = argv[++i];
    } else {
      positional.push(argv[i]);
    }
  }
  return { positional, options };
}

function client(host) {
  const protos = path.join(__dirname, "node_modules", "google-proto-files");
  const definition = protoLoader.loadSync("google/firestore/v1/firestore.proto", {
    includeDirs: [protos],
    keepCase: false,
    longs: String,
    enums: String,
    defaults: false,
    oneofs: true,
  });
  const Firestore = grpc.loadPackageDefinition(definition).google.firestore.v1.Firestore;
  return new Firestore(host, grpc.credentials.createInsecure());
}

// Plain values to Firestore values and back. Dates become timestamps.
function toValue(v) {
  if (v === null || v === undefined) return { nullValue: "NULL_VALUE" };
  if (v instanceof Date) {
    const ms = v.getTime();
    return { timestampValue: { seconds: String(Math.floor(ms / 1000)), nanos: (ms % 1000) * 1e6 } };
  }
  if (Array.isArray(v)) return { arrayValue: { values: v.map(toValue) } };
  if (typeof v === "object") return { mapValue: { fields: toFields(v) } };
  if (typeof v === "boolean") return { booleanValue: v };
  if (typeof v === "number") return Number.isInteger(v) ? { integerValue: String(v) } : { doubleValue: v };
  return { stringValue: String(v) };
}
function toFields(object) {
  const fields = {};
  for (const [k, v] of Object.entries(object)) fields[k] = toValue(v);
  return fields;
}
function fromValue(value) {
  switch (value.valueType) {
    case "nullValue": return null;
    case "booleanValue": return value.booleanValue;
    case "integerValue": return Number(value.integerValue);
    case "doubleValue": return value.doubleValue;
    case "stringValue": return value.stringValue;
    case "timestampValue": {
      const t = value.timestampValue;
      return new Date(Number(t.seconds || 0) * 1000 + Math.floor((t.nanos || 0) / 1e6)).toISOString();
    }
    case "arrayValue": return ((value.arrayValue && value.arrayValue.values) || []).map(fromValue);
    case "mapValue": return fromFields((value.mapValue && value.mapValue.fields) || {});
    default: return value[value.valueType];
  }
}
function fromFields(fields) {
  const object = {};
  for (const [k, v] of Object.entries(fields || {})) object[k] = fromValue(v);
  return object;
}

function call(stub, method, request) {
  return new Promise((resolve, reject) => {
    stub[method](request, { deadline: Date.now() + 10000 }, (error, answer) => (error ? reject(error) : resolve(answer)));
  });
}

// The document, or null when there is none.
function get(stub, database, name) {
  return new Promise((resolve, reject) => {
    let found = null;
    const stream = stub.BatchGetDocuments({ database, documents: [name] }, { deadline: Date.now() + 10000 });
    stream.on("data", (answer) => { if (answer.found) found = answer.found; });
    stream.on("error", reject);
    stream.on("end", () => resolve(found));
  });
}

// Appends `entry` to the array `field` of the document, as the companion app does: read, append,
// write back only that field, on the condition that nobody changed the document meanwhile.
async function append(stub, database, name, field, entry) {
  const document = await get(stub, database, name);
  const current = document && document.fields && document.fields[field];
  const values = current && current.arrayValue && current.arrayValue.values ? current.arrayValue.values : [];
  const write = {
    update: { name, fields: { [field]: { arrayValue: { values: values.concat([toValue(entry)]) } } } },
    updateMask: { fieldPaths: [field] },
    currentDocument: document ? { updateTime: document.updateTime } : { exists: false },
  };
  await call(stub, "Commit", { database, writes: [write] });
}

// The uid of the account with this e-mail address, asked of the Authentication emulator as the
// project's administrator.
async function uidOf(email, project) {
  const host = process.env.FIREBASE_AUTH_EMULATOR_HOST || "127.0.0.1:9099";
  const answer = await fetch(`http://${host}/identitytoolkit.googleapis.com/v1/projects/${project}/accounts:lookup`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: "Bearer owner" },
    body: JSON.stringify({ email: [email] }),
  });
  const body = await answer.json();
  if (!answer.ok) throw new Error(`the Authentication emulator at ${host} answered ${JSON.stringify(body)}`);
  if (!body.users || body.users.length === 0) throw new Error(`no account has the e-mail address ${email}`);
  return body.users[0].localId;
}

// Follows the newest verification link sent to `email`, as the owner would in the e-mail.
async function verify(email, project) {
  const host = process.env.FIREBASE_AUTH_EMULATOR_HOST || "127.0.0.1:9099";
  const answer = await fetch(`http://${host}/emulator/v1/projects/${project}/oobCodes`);
  const body = await answer.json();
  if (!answer.ok) throw new Error(`the Authentication emulator at ${host} answered ${JSON.stringify(body)}`);
  const sent = (body.oobCodes || []).filter((c) => c.email === email && c.requestType === "VERIFY_EMAIL");
  if (sent.length === 0) throw new Error(`no verification e-mail was sent to ${email} yet: press "Send Verification Code"`);
  const followed = await fetch(sent[sent.length - 1].oobLink);
  if (!followed.ok) throw new Error(`the verification link answered ${followed.status}`);
  console.log(`${email} is verified: press "Check Verification"`);
}

async function main() {
  const { positional, options } = parse(process.argv.slice(2));
  const [command, hubArgument, consoleName] = positional;
  if (command === "verify" && hubArgument) return verify(hubArgument, process.env.GCLOUD_PROJECT || "demo-velmo");
  if (!command || !hubArgument || !["book", "join", "list"].includes(command)) fail(usage);
  if (command === "book" && !consoleName) fail(usage);
  const host = process.env.FIRESTORE_EMULATOR_HOST || "127.0.0.1:8080";
  const project = process.env.GCLOUD_PROJECT || "demo-velmo";
  const hub = hubArgument.includes("@") ? await uidOf(hubArgument, project) : hubArgument;
  const database = `projects/${project}/databases/(default)`;
  const documentName = (collection, id) => `${database}/documents/${collection}/${id}`;
  const stub = client(host);
  const hubDocument = documentName("hub", hub);
  const customerUid = options.uid || crypto.randomUUID().replace(/-/g, "").slice(0, 28);

  if (command === "book") {
    await append(stub, database, hubDocument, "bookedConsole", {
      name: options.name || "Walk-in Customer",
      console: consoleName,
      date: new Date(),
      uid: customerUid,
    });
    console.log(`Booked ${consoleName} for ${options.name || "Walk-in Customer"} at hub ${hub}`);
  } else if (command === "join") {
    const name = options.name || "Online Customer";
    await append(stub, database, hubDocument, "onlineClients", {
      uid: customerUid,
      name,
      email: options.email || `${customerUid.slice(0, 8)}@example.com`,
      photoUrl: options.photo || null,
    });
    console.log(`${name} (uid ${customerUid}) joined hub ${hub}`);
  } else {
    for (const collection of ["hub", "consoles"]) {
      const document = await get(stub, database, documentName(collection, hub));
      console.log(`${collection}/${hub}:`);
      console.log(document ? JSON.stringify(fromFields(document.fields), null, 2) : "  (no document)");
    }
  }
  stub.close();
}

main().catch((error) => {
  console.error(`Failed: ${error.details || error.message}`);
  process.exit(1);
});
