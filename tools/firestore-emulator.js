// The local Firestore emulator on the port given as the only argument, until it is stopped by a signal.
// Started by emulators.sh start-firestore.
const { FirestoreServer } = require("@firestore-emulator/server");

const port = Number(process.argv[2]);
if (!Number.isInteger(port) || port <= 0 || port > 65535) {
  console.error("usage: node firestore-emulator.js PORT");
  process.exit(2);
}
const server = new FirestoreServer();
server.start(port).then(
  () => console.log(`Firestore emulator listening on port ${port}`),
  (error) => {
    console.error(`The Firestore emulator could not start on port ${port}: ${error}`);
    process.exit(1);
  });
for (const signal of ["SIGTERM", "SIGINT"]) {
  process.on(signal, () => {
    server.stop();
    process.exit(0);
  });
}
