#pragma once
// An entry of company 10 as the save holds it when it reaches its lines:
// the header and the lines in cached datasets with their data sources, the
// operation record, and the context the save's steps take. The lines are
// written straight into the dataset, column by column.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/EstoqueItemEntrada.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/entry/RegrasOperacaoEntrada.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace kv::test {

struct EntradaEmGravacao {
    TQuery nota, itens;
    TDataSource fonteNota, fonteItens;
    DadosOperacao operacao;
    QDateTime momento = QDateTime(QDate(2026, 6, 15), QTime(10, 30));

    explicit EntradaEmGravacao(TDatabase *db)
    {
        for (TQuery *q : {&nota, &itens}) {
            q->SetDatabase(db);
            q->SetCachedUpdates(true);
        }
        nota.SQL.SetText(QStringLiteral("select * from nf where nfcod=:0"));
        itens.SQL.SetText(QStringLiteral("select nfi.* from nfi where  nfinfcod = :0"));
        fonteNota.SetDataSet(&nota);
        fonteItens.SetDataSet(&itens);
    }
    // A new entry with its key already drawn, from Alimentos (20) unless
    // told otherwise.
    void novo(int operacaoCodigo, int nfcod = 900, int numero = 4321, const char *serie = "1", int parceiro = 20)
    {
        for (TQuery *q : {&nota, &itens}) {
            q->Close();
            q->Params[0].SetAsInteger(0);
            q->Open();
        }
        nota.Insert();
        const std::pair<const char *, QVariant> cabecalho[] = {
            {"nfcod", nfcod},          {"nfempparcod", 10},         {"nfparcod", parceiro},
            {"nfnum", numero},         {"nfserie", QString::fromLatin1(serie)}, {"nfopnfcod", operacaoCodigo},
            {"nfcadhorario", momento}, {"nfcadusuparcod", 101},     {"nfdtemi", momento}};
        for (const auto &[campo, valor] : cabecalho)
            nota.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
        operacao = kv::CarregaOperacaoEntrada(operacaoCodigo);
    }
    // A line of rice in its box of 6 (10 boxes for 240.00) with the columns
    // given replacing those values.
    void linha(std::initializer_list<std::pair<const char *, QVariant>> colunas = {})
    {
        itens.Append();
        const std::pair<const char *, QVariant> padrao[] = {
            {"nfiprocod", 1},     {"nfiuvecod", 11},  {"nfiuvedes", QStringLiteral("FARDO 6X5KG")},
            {"nfiuveun", QStringLiteral("FD")}, {"nfiqtde", 10}, {"nfiuvemult", 6},
            {"nfivl", 240}};
        for (const auto &[campo, valor] : padrao)
            itens.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
        for (const auto &[campo, valor] : colunas)
            itens.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
        itens.Post();
    }
    kv::ContextoGravacaoEntrada contexto()
    {
        kv::ContextoGravacaoEntrada c;
        c.Nota = &fonteNota;
        c.Itens = &fonteItens;
        c.Operacao = operacao;
        c.Rotina = QStringLiteral("ENTRADA DE MERCADORIA [v26.06.03.01]");
        c.Momento = momento;
        return c;
    }
    // A column of the current line; numbers in the database's form ("0.15").
    QString campo(const char *nome) const
    {
        const TField *f = itens.FieldByName(QString::fromLatin1(nome));
        if ((f->DataType() == ftFloat || f->DataType() == ftCurrency) && !f->IsNull())
            return f->AsDecimal().toString();
        return f->AsString();
    }
};

// A whole entry as the screen holds it for its save: header, lines, NF-e row
// and instalments in cached datasets opened empty, and the save's record
// wired to them. Rows are written column by column.
struct EntradaCompleta {
    TQuery nota, itens, nfe, parcelas;
    TDataSource fonteNota, fonteItens;
    kv::GravacaoEntrada g;

    explicit EntradaCompleta(TDatabase *db)
    {
        for (TQuery *q : {&nota, &itens, &nfe, &parcelas}) {
            q->SetDatabase(db);
            q->SetCachedUpdates(true);
        }
        nota.SQL.SetText(QStringLiteral("select * from nf where nfcod=:0"));
        itens.SQL.SetText(QStringLiteral("select nfi.* from nfi where  nfinfcod = :0"));
        nfe.SQL.SetText(QStringLiteral("select * from nfe where nfenfcod=:0 "));
        parcelas.SQL.SetText(QStringLiteral("select cprpg.* from cprpg where cprpgcprcod = :0 and cprpgcprempparcod = "
                                            ":1 order by cprpgcod"));
        fonteNota.SetDataSet(&nota);
        fonteItens.SetDataSet(&itens);
        for (TQuery *q : {&nota, &itens, &nfe}) {
            q->Params[0].SetAsInteger(0);
            q->Open();
        }
        parcelas.Params[0].SetAsInteger(0);
        parcelas.Params[1].SetAsInteger(10);
        parcelas.Open();
        g.Nota = &nota;
        g.Itens = &itens;
        g.NFE = &nfe;
        g.Parcelas = &parcelas;
        g.FonteNota = &fonteNota;
        g.FonteItens = &fonteItens;
        g.Rotina = QStringLiteral("ENTRADA DE MERCADORIA [v26.06.03.01]");
    }
    static void linha(TQuery &q, std::initializer_list<std::pair<const char *, QVariant>> colunas)
    {
        q.Append();
        for (const auto &[c, v] : colunas)
            q.FieldByName(QString::fromLatin1(c))->SetValue(v);
        q.Post();
    }
    int nfcod() const { return nota.FieldByName(QStringLiteral("nfcod"))->AsInteger(); }
};

} // namespace kv::test
