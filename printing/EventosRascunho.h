#pragma once
// Invoice drafts ("rascunho"): a plain-text rendering of invoices for a
// dot-matrix printer or the text file "Rascunho.txt" on the desktop, with an
// optional authorisation copy on the printer of the company's service 'AU'.

#include <QString>

// The print manager's entry: asks for the printer and runs the draft layout
// of the key (compared with case) over the invoices of the filter.
void ImprimeRascunhoLayout(const QString &layout, const QString &filtro);
// The invoice statement of the print manager's entry. Besides the current
// invoice columns it yields the legacy names (nfdemi, nfvc, nfpesob,
// nfpvcarcod, nfppcod ...) as aliases, so a layout written against either
// set runs from it.
QString SQLRascunho(const QString &filtro);
// The reference layout: the invoices of the statement, to the destination
// (a port or "<Arquivo>"), with the count message when announced and the
// authorisation copies when asked.
void RascunhoLay0001(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao);
// The other draft layouts, by their differences from the reference one. The
// reference and wide layouts read the invoice columns of the print manager's
// statement; GUNDERA, SOLTEMA, FALQUIR and BORMIA the legacy names, which
// that statement yields too. SOLTEMA has no authorisation copy.
void RascunhoLay0002(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao);
void RascunhoLay0003(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao);
void RascunhoQuibera(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao);
void RascunhoBormia(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao);
void RascunhoFalquir(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao);
void RascunhoGundera(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao);
void RascunhoSoltema(const QString &sql, const QString &destino, bool anuncia);

namespace kv {

// The draft print of the company's configured layout (conf.conflayrascunho);
// the fifth flag is read by no layout.
void ImprimeRascunhoConfigurado(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao,
                                bool quintoFlag);

} // namespace kv
