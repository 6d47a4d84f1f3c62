#pragma once
// Small pieces the text prints share: zero-padded codes, amounts in the
// pt_BR mask, the double-width bytes and the printer set-up sequences.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

namespace kv {

class Decimal;
class SaidaImpressao;

// The number with zeros on the left up to the width ("0000" masks).
QString Zeros(qint64 n, int largura);
// "#,##0.00" and the like, in pt_BR.
QString FormataValor(const Decimal &v, QStringView mascara = u"#,##0.00");
// SO (0E) and DC4 (14): double width on and off for one line.
QString SO();
QString DC4();
// A text padded with blanks to the width ('e' left-aligned, 'd' right,
// 'c' centred), longer texts whole; and padded or cut to the width.
QString Preenche(const QString &texto, int largura, QChar modo = u'e');
QString Corta(const QString &texto, int largura, QChar modo = u'e');
// Each sequence written as it stands, to a printer only.
void EnviaConfiguracao(SaidaImpressao &saida, const QList<QByteArray> &sequencias);

} // namespace kv
