// Where the HL40 page's model is fetched from: the page's viewer, and its route, which starts the fetch and parse as
// the page loads (routes.ts).

/** The model travels gzip-packed (a ninth of the bytes); the viewer unpacks it. */
export const HL40_MODEL_SRC = '/assets/ZELMO-10000004-l15dnwhM.obj.gz'
