// The ticket board's pure pipeline (search, only-mine, sort, grouping) over 5,000 tickets, once per keystroke of a
// typed search, for every sorting and grouping. Budget: one frame (16 ms) per keystroke. Run with bench/tickets/run.
import {
  boardLookups,
  boardRow,
  filteredView,
  sortedTabRows,
  type BoardGrouping,
  type BoardSorting,
} from "../../web/src/features/tickets/boardLogic";
import type {
  Ticket,
  TicketShip,
  TicketUser,
} from "../../web/src/features/tickets/ticketTypes";

const COUNT = Number(process.argv[2] ?? 5000);
const statuses = [
  "OPEN",
  "IN_PROGRESS",
  "WAITING_CUSTOMER",
  "WAITING_PARTS",
  "NO_RESPONSE_FROM_CUSTOMER",
  "RESOLVED",
  "CLOSED",
];
const shipNames = [
  "Havørn",
  "Polarlys",
  "Aalesund Senior",
  "Brønnøy Frøy",
  "Stril Mar",
  "Øygard",
];
const ships: TicketShip[] = shipNames.map((name, i) => ({
  ship_id: i + 1,
  name,
  ship_owner: `Rederi ${i}`,
  yard_1: "Vard",
  build_number_1: String(800 + i),
}));
const users: TicketUser[] = Array.from({ length: 12 }, (_, i) => ({
  id: i + 1,
  username: `bruker.${i}`,
  is_current_user: i === 0,
}));
let seed = 7;
const random = () =>
  (seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0) / 2 ** 32;
const tickets: Ticket[] = Array.from({ length: COUNT }, (_, i) => ({
  id: i + 1,
  ticket_number: `T-${String(i + 1).padStart(5, "0")}`,
  ship_id: random() < 0.1 ? null : 1 + Math.floor(random() * ships.length),
  product_id: 1,
  product_name: ["Thruster", "Styremaskin", "Vinsj"][i % 3],
  priority: 1 + Math.floor(random() * 4),
  status: statuses[Math.floor(random() * statuses.length)],
  short_comment: `Thruster gir alarm om høy temperatur #${i + 1}`,
  summary:
    "Mannskapet melder om feilen etter siste tur. Se vedlagte bilder og logg.",
  assigned_user_id:
    random() < 0.2 ? null : 1 + Math.floor(random() * users.length),
  created_by_id: 1,
  created_at: new Date(Date.now() - random() * 400 * 86_400_000).toISOString(),
  updated_at:
    random() < 0.1
      ? undefined
      : new Date(Date.now() - random() * 20 * 86_400_000).toISOString(),
}));

const lookups = boardLookups(
  ships,
  users,
  statuses.map((value) => ({ value, label: value })),
);
let started = performance.now();
const rows = tickets.map((ticket) => boardRow(ticket, lookups));
const deriveMs = performance.now() - started;

const typed = "thruster gir alarm";
const worst: Record<string, number> = {};
const all: number[] = [];
const sorts: number[] = [];
// Processor time too: on a busy machine the wall clock also counts time the process waited for a core.
const cpuAll: number[] = [];
for (const sorting of [
  "updated",
  "priority",
  "oldest",
  "ship",
] as BoardSorting[]) {
  started = performance.now();
  const sorted = sortedTabRows(rows, "OPEN", sorting);
  sorts.push(performance.now() - started);
  for (const grouping of [
    "none",
    "status",
    "ship",
    "user",
  ] as BoardGrouping[]) {
    for (let round = 0; round < 3; round++) {
      for (let n = 0; n <= typed.length; n++) {
        started = performance.now();
        const cpuStart = process.cpuUsage();
        filteredView(sorted, {
          currentUser: lookups.currentUser,
          selectedTab: "OPEN",
          searchText: typed.slice(0, n),
          grouping,
          onlyMine: n % 5 === 4,
        });
        const ms = performance.now() - started;
        const cpu = process.cpuUsage(cpuStart);
        if (round > 0) all.push(ms);
        if (round > 0) cpuAll.push((cpu.user + cpu.system) / 1000);
        worst[`${sorting}/${grouping}`] = Math.max(
          worst[`${sorting}/${grouping}`] ?? 0,
          round > 0 ? ms : 0,
        );
      }
    }
  }
}
all.sort((a, b) => a - b);
cpuAll.sort((a, b) => a - b);
const quantile = (list: number[], q: number) =>
  list[Math.min(list.length - 1, Math.floor(q * list.length))].toFixed(2);
const at = (q: number) => quantile(all, q);
console.log(
  `pipeline over ${COUNT} tickets: rows derived once per load in ${deriveMs.toFixed(1)} ms`,
);
console.log(
  `sort of the open tab (on a change of list, tab or sorting): ${sorts.map((ms) => ms.toFixed(1)).join(", ")} ms`,
);
console.log(
  `per keystroke: median ${at(0.5)} ms, p95 ${at(0.95)} ms, max ${at(1)} ms (budget 16 ms)`,
);
console.log(
  `processor time per keystroke: median ${quantile(cpuAll, 0.5)} ms, p95 ${quantile(cpuAll, 0.95)} ms, max ${quantile(cpuAll, 1)} ms`,
);
for (const [key, ms] of Object.entries(worst))
  console.log(`  ${key.padEnd(16)} worst ${ms.toFixed(2)} ms`);
