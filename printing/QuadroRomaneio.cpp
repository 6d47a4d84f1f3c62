/*
 * Writes the shared frame of the delivery lists through a SaidaImpressao output. Each line goes
 * through linha, which counts it on the current page, while contada and verificaEspaco break the
 * page first when the lines would not fit. A break feeds a form on a printer only, resets the
 * count, then writes the page header and the subclass's loading header, so every new page opens
 * with both. The SO and DC4 control characters are added only when the output is not a file.
 */
#include "printing/QuadroRomaneio.h"

#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "printing/TextoImpressao.h"
#include "shell/RegistroTelas.h"

namespace kv {

QDateTime DataFaturamentoCarregamento(int carregamento, int empresa)
{
    // :0 binds the loading and :1 the company; ordering by carsdhi descending with limit 1 keeps
    // only the newest 'FT' row.
    return RetornaValor(QStringLiteral("select carsdhi from cars where carscarcod=:0 and carscarempparcod=:1 and "
                                       "carscarsta='FT' order by carsdhi desc limit 1"),
                        QVariantList{carregamento, empresa})
        .toDateTime();
}

QuadroRomaneio::QuadroRomaneio(SaidaImpressao &saida, int linhasPagina, QString titulo, QDate data, QTime hora)
    : m_saida(saida), m_impressora(!saida.ParaArquivo()), m_linhasPagina(linhasPagina), m_titulo(std::move(titulo)),
      m_data(data), m_hora(hora)
{
}

QString QuadroRomaneio::TituloRomaneio()
{
    return TelaExiste(QStringLiteral("TFormRelFatDia")) ? QStringLiteral("Relatorio de faturamento diario")
                                                        : QStringLiteral("Romaneio de entrega");
}

void QuadroRomaneio::linha(const QString &texto)
{
    // No room check here: the count grows past m_linhasPagina if the caller did not make room
    // first.
    m_saida.ImprimeLinha(texto);
    ++m_contador;
}

void QuadroRomaneio::contada(const QString &texto)
{
    // Example: with 60 lines per page and 60 written, cabe() is 60 + 1 <= 60, false; an empty text
    // is dropped, any other breaks the page and lands under the new headers.
    if (!cabe()) {
        if (texto.isEmpty())
            return;
        quebraPagina();
    }
    linha(texto);
}

void QuadroRomaneio::linha(const LinhaTexto &texto)
{
    QStringList estouros;
    // The marks are gathered while the line resolves; the line is written first and only then
    // checked, so the overflow mark reaches the output before the print is refused.
    linha(texto.Resolve(&estouros));
    VerificaEstouros(estouros);
}

void QuadroRomaneio::contada(const LinhaTexto &texto)
{
    QStringList estouros;
    contada(texto.Resolve(&estouros));
    VerificaEstouros(estouros);
}

void QuadroRomaneio::verificaEspaco(int n)
{
    if (!cabe(n))
        quebraPagina();
}

bool QuadroRomaneio::cabe(int n) const
{
    // Example: 57 lines written on a page of 60, n = 3 gives 60 <= 60 and fits; n = 4 does not.
    return m_contador + n <= m_linhasPagina;
}

void QuadroRomaneio::quebraPagina()
{
    // The feed resets the count to 0, so the header lines that follow are counted on the fresh
    // page.
    avancaPagina();
    cabecalhoPagina();
    cabecalhoCarregamento();
}

QString QuadroRomaneio::so() const
{
    // In a file the text carries no control characters.
    return m_impressora ? SO() : QString();
}

QString QuadroRomaneio::dc4() const
{
    return m_impressora ? DC4() : QString();
}

void QuadroRomaneio::avancaPagina()
{
    if (m_impressora)
        m_saida.AvancaPagina();
    // Reset in a file too, so a file breaks its pages where a printer would.
    m_contador = 0;
}

void QuadroRomaneio::iniciaPaginas()
{
    m_contador = 0;
    // The next page header prints page 1, because cabecalhoPagina raises the number before writing
    // it.
    m_pagina = 0;
}

void QuadroRomaneio::cabecalhoPagina()
{
    const QString e = QStringLiteral("e");
    const QString d = QStringLiteral("d");
    ++m_pagina;
    // The four header lines go through linha without a room check; they are written at the top of
    // a page.
    linha(so() + Alinha(NomeEmpresa(), 35, e, false) + Alinha(QStringLiteral("Pagina: ") + Zeros(m_pagina, 4), 14, d, false)
          + QStringLiteral(" Emissao:") + Alinha(m_data.toString(QStringLiteral("dd/MM/yyyy")), 10, d, false));
    linha(so() + Alinha(m_titulo, 44, e, false) + Alinha(QStringLiteral("Hora...:"), 14, d, false)
          + Alinha(m_hora.toString(QStringLiteral("hh:mm:ss")), 10, d, false));
    linha(so() + Alinha(QString(), 48, e, false) + Alinha(QStringLiteral("Usuario:"), 10, d, false)
          + Alinha(LoginUsuario.toUpper(), 10, d, false));
    linha(Replica(u'=', 137));
}

void QuadroRomaneio::cabecalhoLocalidade(const QString &texto, int largura, bool regua)
{
    // Room is asked for the whole block, so the title never sits apart from its rule or its blank
    // line.
    verificaEspaco(regua ? 3 : 2);
    if (regua)
        linha(Replica(u'-', 137));
    // SO and DC4 sit inside the text being centred, so they take up part of the width.
    linha(Alinha(so() + texto + dc4(), largura, QStringLiteral("c"), false));
    linha(QStringLiteral(" "));
}

void QuadroRomaneio::contatos(const QString &compras, const QString &recebimento, const QString &cobranca,
                              const QString &rotuloCobranca)
{
    const QString e = QStringLiteral("e");
    linha(Alinha(QStringLiteral("COMPRAS:"), 13, e, false) + Alinha(compras, 67, e, true));
    linha(Alinha(QStringLiteral("RECEBIMENTO:"), 13, e, false) + Alinha(recebimento, 67, e, true));
    linha(Alinha(rotuloCobranca, 13, e, false) + Alinha(cobranca, 67, e, true));
}

void QuadroRomaneio::titulosNotas()
{
    const QString e = QStringLiteral("e");
    // On a full page the empty line is dropped, so the titles start the new page right under its
    // headers.
    contada(QString());
    contada(Alinha(QStringLiteral(" Nota Fiscal "), 15, e, false) + Alinha(QStringLiteral("Valor "), 10, e, false)
            + Alinha(QStringLiteral("Operacao "), 39, e, false) + Alinha(QStringLiteral("Cobranca "), 23, e, false)
            + Alinha(QStringLiteral("Plano de Pagamento"), 25, e, false) + Alinha(QStringLiteral("Vendedor"), 25, e, true));
}

void QuadroRomaneio::totalGeral(const Decimal &valor)
{
    contada(Replica(u'=', 137));
    contada(Alinha(QStringLiteral("TOTAL GERAL :"), 30, QStringLiteral("e"), false)
            + Alinha(FormataValor(valor), 20, QStringLiteral("d"), false));
    contada(QStringLiteral(" "));
}

void QuadroRomaneio::caixaTotais(TDataSet &cobrancas, int localidades, int entregas, const Decimal &peso)
{
    // The label fills 30 columns on the left and the value 22 on the right, closing the box with "
    // |".
    const auto linhaCaixa = [](const QString &rotulo, const QString &valor) {
        return Alinha(QStringLiteral("  | ") + rotulo, 30, QStringLiteral("e"), false)
               + Alinha(valor + QStringLiteral(" |"), 22, QStringLiteral("d"), false);
    };
    const QString regua = QStringLiteral("   ") + Replica(u'-', 48);
    contada(regua);
    contada(QStringLiteral("  | TOTAL DOS TIPO DE COBRANCA ") + Alinha(QStringLiteral("|"), 21, QStringLiteral("d"), false));
    // Reads from the dataset's current row to its end; the dataset is left at Eof.
    for (; !cobrancas.Eof(); cobrancas.Next())
        contada(linhaCaixa(cobrancas.FieldByName(QStringLiteral("tcdes"))->AsString() + u':',
                           FormataValor(cobrancas.FieldByName(QStringLiteral("cprpgv"))->AsDecimal(), u"#,#0.00")));
    contada(regua);
    contada(linhaCaixa(QStringLiteral("NUM. LOCALIDADES :"), QString::number(localidades)));
    contada(linhaCaixa(QStringLiteral("NUM. ENTREGAS :"), QString::number(entregas)));
    contada(linhaCaixa(QStringLiteral("PESO BRUTO DA CARGA :"), FormataValor(peso)));
    contada(regua);
}

} // namespace kv
