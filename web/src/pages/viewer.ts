// The local-network viewer page, served by the audience server at "/viewer.js".
export {};
