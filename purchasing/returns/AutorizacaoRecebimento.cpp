/*
 * Reads entry invoices with their products and prints them as a fixed-width receiving
 * authorisation. NotasAutorizacao loads the invoices and items into plain structs.
 * FolhaAutorizacao lays them out in 137-column lines, on pages of 60 lines, with a page header on
 * each page and a block per invoice. ImprimeAutorizacaoRecebimento prints the requested copies on
 * one SaidaImpressao. A port is opened and closed for each copy, while a file stays open for all
 * of them.
 */
#include "purchasing/returns/AutorizacaoRecebimento.h"

#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace kv {

namespace {

// The line budget every break is checked against: the page header takes 4 lines, an invoice block
// 6, each item 1 and the separator 3.
constexpr int LinhasPorPagina = 60;

// Every field is cut to its width: a longer text would push the columns
// after it and run the line past the form's width.
QString esqAut(const QString &t, int largura)
{
    // The text is cut to the width first, so Alinha only pads it. A 60-character description in a
    // 50-column field keeps its first 50 characters.
    return Alinha(t.left(largura), largura, QStringLiteral("e"), false);
}

QString dirAut(const QString &t, int largura)
{
    return Alinha(t.left(largura), largura, QStringLiteral("d"), false);
}

class FolhaAutorizacao
{
public:
    FolhaAutorizacao(SaidaImpressao &saida, const QString &empresa, const QString &login, const QDateTime &agora)
        : m_saida(saida), m_empresa(empresa), m_login(login.toUpper()),
          m_data(agora.toString(QStringLiteral("dd/MM/yyyy"))), m_hora(agora.toString(QStringLiteral("hh:mm:ss")))
    {
    }

    // Sends each set-up sequence with its own flush, prints the first page header, then the
    // invoices in the order given. Every page break goes through AvancaPagina followed by
    // cabecalho, which resets the line count.
    void imprime(const QList<NotaAutorizacao> &notas)
    {
        // Draft quality, 10 cpi, condensed, 1/6", no perforation skip, 66/360".
        for (const QByteArray &b : {QByteArray("\x1b\x78\x00", 3), QByteArray("\x1b\x50"), QByteArray("\x1b\x0f"),
                                    QByteArray("\x1b\x32"), QByteArray("\x1b\x4f"), QByteArray("\x1b\x2b\x42")}) {
            m_saida.Escreve(b);
            m_saida.Descarrega();
        }
        cabecalho();
        for (const NotaAutorizacao &n : notas) {
            // A new invoice block needs 6 lines. At 55 lines, 55 + 6 = 61 exceeds 60, so the block
            // starts a new page.
            if (m_linhas + 6 > LinhasPorPagina) {
                m_saida.AvancaPagina();
                cabecalho();
            }
            blocoNota(n);
            for (const ItemAutorizacao &i : n.itens) {
                if (m_linhas + 1 > LinhasPorPagina) {
                    m_saida.AvancaPagina();
                    cabecalho();
                    // An item that overflows the page repeats the invoice block on the new page,
                    // so the items that follow keep their invoice and column titles. The count is
                    // then 10.
                    blocoNota(n);
                }
                m_saida.ImprimeLinha(esqAut(QString::number(i.produto), 12) + esqAut(i.descricao, 50)
                                     + dirAut(i.embalagem, 25) + dirAut(QStringLiteral("_________________"), 25));
                ++m_linhas;
            }
            // The separator is printed only when its 3 lines fit. Otherwise the next invoice's
            // check breaks the page instead.
            if (m_linhas + 3 <= LinhasPorPagina) {
                m_saida.ImprimeLinha(QStringLiteral(" "));
                m_saida.ImprimeLinha(Replica(QLatin1Char('-'), 137));
                m_saida.ImprimeLinha(QStringLiteral(" "));
                m_linhas += 3;
            }
        }
        m_saida.AvancaPagina();
        m_saida.ImprimeLinha(QString());
    }

private:
    void cabecalho()
    {
        // The page number is padded with zeros to four digits, so page 3 prints "Pagina: 0003".
        ++m_pagina;
        m_saida.ImprimeLinha(esqAut(m_empresa, 70)
                             + dirAut(QStringLiteral("Pagina: ") + QStringLiteral("%1").arg(m_pagina, 4, 10, QLatin1Char('0')), 45)
                             + QStringLiteral(" Emissao:") + dirAut(m_data, 13));
        m_saida.ImprimeLinha(esqAut(QStringLiteral("Autorizacao de recebimento de mercadorias"), 80)
                             + dirAut(QStringLiteral("Hora...:"), 44) + dirAut(m_hora, 13));
        m_saida.ImprimeLinha(esqAut(QStringLiteral(" "), 114) + dirAut(QStringLiteral("Usuario:"), 10)
                             + dirAut(m_login, 13));
        m_saida.ImprimeLinha(Replica(QLatin1Char('='), 137));
        // Assigned, not added: the header always starts a page, so the count restarts at its 4
        // lines.
        m_linhas = 4;
    }

    void blocoNota(const NotaAutorizacao &n)
    {
        m_saida.ImprimeLinha(QString());
        m_saida.ImprimeLinha(esqAut(QStringLiteral("Nota Fiscal"), 15) + esqAut(QStringLiteral("Data Lan."), 13)
                             + esqAut(QStringLiteral("Cod. Forn."), 14) + esqAut(QStringLiteral("Fornecedor"), 50));
        m_saida.ImprimeLinha(esqAut(QString::number(n.nfnum) + QLatin1Char('-') + n.serie, 15)
                             + esqAut(n.lancamento.toString(QStringLiteral("dd/MM/yyyy")), 13)
                             + esqAut(QString::number(n.fornecedor), 14) + esqAut(n.nomeFornecedor, 50));
        m_saida.ImprimeLinha(QString());
        m_saida.ImprimeLinha(esqAut(QStringLiteral("Cod."), 12) + esqAut(QStringLiteral("Produto"), 50)
                             + dirAut(QStringLiteral("Embalagem"), 25) + dirAut(QStringLiteral("Qtde. Entregue"), 25));
        m_saida.ImprimeLinha(QString());
        // Counts the six lines just printed: a blank, the invoice titles, the invoice values, a
        // blank, the item titles and a blank.
        m_linhas += 6;
    }

    SaidaImpressao &m_saida;
    QString m_empresa, m_login, m_data, m_hora;
    int m_pagina = 0;
    int m_linhas = 0;
};

} // namespace

// Every invoice that matches the number, series, supplier and company under an entry-nature
// operation is returned, oldest launch first. Each invoice's items are read by a second query,
// ordered by product.
QList<NotaAutorizacao> NotasAutorizacao(int numero, const QString &serie, int fornecedor, int empresa)
{
    QList<NotaAutorizacao> r;
    const auto notas = AbreConsulta(
        QStringLiteral("select nfnum, nfserie, nfdlan, nfparcod, Cast((select pardes from par where parcod = nfparcod) "
                       "as varchar(60)) as fornecedor from nf,opnf where nfnum = :0 and nfserie = :1 and nfparcod = :2 "
                       "and nfempparcod =:3 and opnfnat = 'E' and opnfcod=nfopnfcod order by nfdlan"),
        QVariantList{numero, serie, fornecedor, empresa});
    for (; !notas->Eof(); notas->Next()) {
        NotaAutorizacao n;
        n.nfnum = notas->FieldByName(QStringLiteral("nfnum"))->AsInteger();
        n.serie = notas->FieldByName(QStringLiteral("nfserie"))->AsString();
        n.lancamento = notas->FieldByName(QStringLiteral("nfdlan"))->AsDateTime();
        n.fornecedor = notas->FieldByName(QStringLiteral("nfparcod"))->AsInteger();
        n.nomeFornecedor = notas->FieldByName(QStringLiteral("fornecedor"))->AsString();
        const auto itens = AbreConsulta(
            QStringLiteral("select nfipprocod, cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as "
                           "Descrição,ssegdes from nfi join pro on nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = "
                           ":2 and nfinfempparcod = :3 and procod = nfipprocod left join seg on segcod = prosegcod left "
                           "join marcas on marcascod = promarcascod left join sseg on ssegcod = prossegcod order by "
                           "nfipprocod"),
            QVariantList{n.nfnum, n.serie, n.fornecedor, empresa});
        for (; !itens->Eof(); itens->Next())
            n.itens << ItemAutorizacao{itens->Fields()[0]->AsInteger(), itens->Fields()[1]->AsString(),
                                       itens->Fields()[2]->AsString()};
        r << n;
    }
    return r;
}

void ImprimeCopiaAutorizacao(SaidaImpressao &saida, const QList<NotaAutorizacao> &notas, const QString &empresa,
                             const QString &login, const QDateTime &agora)
{
    FolhaAutorizacao(saida, empresa, login, agora).imprime(notas);
}

void ImprimeAutorizacaoRecebimento(const QString &destino, const QString &arquivo, int copias,
                                   const QList<NotaAutorizacao> &notas)
{
    const QString empresa = NomeEmpresa();
    SaidaImpressao saida(destino, arquivo);
    // Opened anew for each copy would leave a file with the last one only.
    if (saida.ParaArquivo())
        saida.Abre();
    for (int c = 0; c < copias; ++c) {
        if (!saida.ParaArquivo())
            saida.Abre();
        // Each copy asks the server for the time, so the header's hour can differ between copies.
        ImprimeCopiaAutorizacao(saida, notas, empresa, LoginUsuario, DataHoraServidor());
        if (!saida.ParaArquivo())
            saida.Fecha();
    }
    saida.Fecha();
}

} // namespace kv
