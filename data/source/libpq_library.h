// libpq, the PostgreSQL client library, opened at its first use rather than linked: it
// brings some twenty-five libraries of its own (TLS, Kerberos, LDAP, ...), which every run
// that reads no PostgreSQL source would load for nothing. A fully static grf links its
// archive instead (GRFEDIT_LIBPQ_LINKED).
#pragma once

#include <libpq-fe.h>

#include <string>

namespace data {

// Every libpq function the session calls.
#define GRFEDIT_LIBPQ_FUNCTIONS(X) \
  X(PQcancel)                      \
  X(PQclear)                       \
  X(PQconnectdbParams)             \
  X(PQconninfoFree)                \
  X(PQconninfoParse)               \
  X(PQdescribePrepared)            \
  X(PQerrorMessage)                \
  X(PQexec)                        \
  X(PQfinish)                      \
  X(PQfname)                       \
  X(PQfreeCancel)                  \
  X(PQfreemem)                     \
  X(PQftype)                       \
  X(PQgetCancel)                   \
  X(PQgetisnull)                   \
  X(PQgetlength)                   \
  X(PQgetResult)                   \
  X(PQgetvalue)                    \
  X(PQnfields)                     \
  X(PQprepare)                     \
  X(PQresultErrorField)            \
  X(PQresultErrorMessage)          \
  X(PQresultStatus)                \
  X(PQsendQueryPrepared)           \
  X(PQsetNoticeProcessor)          \
  X(PQsetSingleRowMode)            \
  X(PQstatus)

// libpq's functions, each of the type its header declares.
struct Libpq {
#define GRFEDIT_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
  GRFEDIT_LIBPQ_FUNCTIONS(GRFEDIT_LIBPQ_POINTER)
#undef GRFEDIT_LIBPQ_POINTER
};

struct LoadedLibpq {
  Libpq functions;    // every one set once libpq is loaded, none otherwise
  std::string error;  // why libpq could not be loaded; empty once it is
};

// libpq, loaded by the first call of any thread and kept for the rest of the run; later
// calls only read it, without a lock.
const LoadedLibpq& libpq();

}  // namespace data
