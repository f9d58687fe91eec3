// libharu's functions, opened by the first PDF the program writes rather than at every start
// (platform/rtl/RuntimeLibrary.h).
#pragma once

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_encoder.h>
#include <hpdf_font.h>
#include <hpdf_fontdef.h>
#include <hpdf_list.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>

#include <string>

// The functions the PDF code calls.
#define LEDGRIN_PDF_FUNCTIONS(X)                                                                   \
    X(HPDF_AddPage)                                                                                \
    X(HPDF_CMapEncoder_InitAttr)                                                                   \
    X(HPDF_CMapEncoder_New)                                                                        \
    X(HPDF_Dict_Add)                                                                               \
    X(HPDF_Dict_GetItem)                                                                           \
    X(HPDF_Doc_FindEncoder)                                                                        \
    X(HPDF_Doc_RegisterEncoder)                                                                    \
    X(HPDF_Doc_RegisterFontDef)                                                                    \
    X(HPDF_FontDef_Free)                                                                           \
    X(HPDF_Font_GetBBox)                                                                           \
    X(HPDF_Font_TextWidth)                                                                         \
    X(HPDF_Free)                                                                                   \
    X(HPDF_GetFont)                                                                                \
    X(HPDF_GetStreamSize)                                                                          \
    X(HPDF_Image_GetHeight)                                                                        \
    X(HPDF_Image_GetWidth)                                                                         \
    X(HPDF_List_Remove)                                                                            \
    X(HPDF_LoadJpegImageFromMem)                                                                   \
    X(HPDF_MemStream_FreeData)                                                                     \
    X(HPDF_MemStream_New)                                                                          \
    X(HPDF_New)                                                                                    \
    X(HPDF_NewDoc)                                                                                 \
    X(HPDF_Page_BeginText)                                                                         \
    X(HPDF_Page_Clip)                                                                              \
    X(HPDF_Page_Concat)                                                                            \
    X(HPDF_Page_DrawImage)                                                                         \
    X(HPDF_Page_EndPath)                                                                           \
    X(HPDF_Page_EndText)                                                                           \
    X(HPDF_Page_GRestore)                                                                          \
    X(HPDF_Page_GSave)                                                                             \
    X(HPDF_Page_GetHeight)                                                                         \
    X(HPDF_Page_GetWidth)                                                                          \
    X(HPDF_Page_LineTo)                                                                            \
    X(HPDF_Page_MoveTo)                                                                            \
    X(HPDF_Page_Rectangle)                                                                         \
    X(HPDF_Page_SetDash)                                                                           \
    X(HPDF_Page_SetFontAndSize)                                                                    \
    X(HPDF_Page_SetHeight)                                                                         \
    X(HPDF_Page_SetLineWidth)                                                                      \
    X(HPDF_Page_SetRGBStroke)                                                                      \
    X(HPDF_Page_SetSize)                                                                           \
    X(HPDF_Page_SetTextMatrix)                                                                     \
    X(HPDF_Page_SetTextRenderingMode)                                                              \
    X(HPDF_Page_SetWidth)                                                                          \
    X(HPDF_Page_ShowText)                                                                          \
    X(HPDF_Page_Stroke)                                                                            \
    X(HPDF_ReadFromStream)                                                                         \
    X(HPDF_ResetError)                                                                             \
    X(HPDF_ResetStream)                                                                            \
    X(HPDF_SaveToStream)                                                                           \
    X(HPDF_SetCompressionMode)                                                                     \
    X(HPDF_SetInfoAttr)                                                                            \
    X(HPDF_Stream_Free)                                                                            \
    X(HPDF_Stream_Write)                                                                           \
    X(HPDF_Stream_WriteStr)                                                                        \
    X(HPDF_String_New)                                                                             \
    X(HPDF_TTFontDef_GetCharWidth)                                                                 \
    X(HPDF_TTFontDef_Load)                                                                         \
    X(HPDF_TTFontDef_SaveFontData)                                                                 \
    X(HPDF_TTFontDef_SetTagName)                                                                   \
    X(HPDF_UseJPEncodings)                                                                         \
    X(HPDF_UseJPFonts)

// The loaded functions, under the names they have in the library.
struct PdfLibrary {
// Declares one pointer with the exact type of the library's function, taken from its declaration
// in the libharu headers: HPDF_AddPage becomes `decltype(&::HPDF_AddPage) HPDF_AddPage =
// nullptr;`. The leading :: is needed because the member has the same name as the function; it
// makes the lookup go to the global declaration and not to the member being declared. The operand
// of decltype is not evaluated, so naming the function here makes no call and needs no definition
// of it at link time, which lets the library be opened at run time. The semicolon is part of the
// macro, since the list puts nothing between its entries.
#define LEDGRIN_PDF_MEMBER(name) decltype(&::name) name = nullptr;
    // The same list makes the members here and binds them in LoadPdfLibrary, so the two cannot
    // drift apart: a function added to the list gets both its pointer and its binding, and a call
    // through Hpdf() to one that is not listed does not compile. Each added name also becomes one
    // more that the library must have for the load to succeed. The pointers start as null and get
    // their addresses in the binding step, so a PdfLibrary made anywhere else has nothing to call.
    LEDGRIN_PDF_FUNCTIONS(LEDGRIN_PDF_MEMBER)
#undef LEDGRIN_PDF_MEMBER
};

// The functions, loaded by the first call of the process and never unloaded; safe from any
// thread. Null when the library or one of its functions is missing, with *error (when given)
// naming it; later calls answer the same without trying again.
const PdfLibrary* LoadPdfLibrary(std::string* error);

// The functions, for code that runs on a document PdfWriter::Create made, which loaded them.
inline const PdfLibrary& Hpdf()
{
    // The result is dereferenced without a test, so a successful LoadPdfLibrary must come before
    // the first use of Hpdf(); code that may run earlier has to call LoadPdfLibrary itself and
    // handle null. The nullptr argument drops the error text, as the caller that loaded the
    // library is the one to report it. Calling this for every libharu function is cheap: the
    // loaded table is a local static of LoadPdfLibrary, so after the first call only its
    // initialisation check and the lookup of the stored answer remain.
    return *LoadPdfLibrary(nullptr);
}
