// The document file's trace, for a maintainer who must learn why the program opened, refused or
// saved a document file as it did: with LEDGRIN_TRACE_DOCUMENTS set (to anything but an empty
// text) when the program starts, every look at a file before the save question, every open and
// every save (where it goes, its backup, what was written) is one line on the standard error,
// "ledgrin document: ...", and so is every refusal, with the reason in the traces' words of the
// reasons' table (platform/rtl/FileRefusal.h) and what the reader found in its own (the cabinet
// reader's refusal, the limit a document passes). Off, it costs one test of a flag.
#pragma once

#include "DocFileMessages.h"

#include "platform/rtl/Trace.h"

// The trace itself.
extern TTrace DocTrace;

// The environment variable that turns the trace on.
inline constexpr const char* DocTraceVariable = "LEDGRIN_TRACE_DOCUMENTS";

// The trace's words for the file `path` refused as `why`: "'/a/b.lgd' is damaged", followed by
// what the reader found, in parentheses, where it said.
QString DocRefusalTrace(const QString& path, const TFileRefusal& why, const QString& found = QString(),
                        const TFileKind& kind = DocFileKind);
