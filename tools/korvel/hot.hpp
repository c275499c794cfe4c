// Where the code that every row of a listing runs is laid out: all of it together,
// ahead of the rest, so that a row's code lies on one page. A row makes three or four
// system calls; under emulation each empties the caches of translated code and of pages,
// and every further page that a row reaches costs a refill after each call.
#pragma once

#define KORVEL_ROW_PATH [[gnu::section(".text.hot.row")]]

// The same for the constants that every row reads, laid out beside that code, on its
// page: there a read of them costs no refill of its own. Numbers alone, as the code's
// pages take no relocations.
#define KORVEL_ROW_DATA [[gnu::section(".text.hot.row.data")]]
