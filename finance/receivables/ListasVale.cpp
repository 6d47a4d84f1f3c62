/*
 * Builds and opens the voucher screen's two document lists, summarises a list, and prints lists
 * and receipts through ExecutaRave. abreLista assembles one SQL text in which every filter value
 * becomes a numbered parameter. AbreValesAbertos and AbreValesQuitados differ only in the status
 * filter, the extra collection filter and the column set. ResumoDaLista walks an open list and
 * rewinds it, which ImprimeListaVales relies on before handing the list to the report.
 */
#include "finance/receivables/ListasVale.h"

#include "core/Documentos.h"
#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QLocale>
#include <QVariantList>

namespace kv {

namespace {

// `quitados` picks both the status filter and the column set. Only the paid list selects docdpag.
std::unique_ptr<TQuery> abreLista(const FiltroListaVale &f, bool quitados)
{
    QString sql = quitados
                      ? QStringLiteral("select doccod, docdvenc, docv, parcod, pardes, parfone, tctdoc, docdlan, docnum, "
                                       "docbancod, docag, doccc, docsta, f_atraso(docdbai, docdvenc, docdpag) as "
                                       "atraso, cast(docobs as varchar(250)) as docobs, docdpag, parcnpjcpf ")
                      : QStringLiteral("select doccod, docdvenc, docv, pardes, parcod, parfone, tctdoc, docdlan, docnum, "
                                       "docbancod, docag, doccc, docsta, f_atraso(docdbai, docdvenc, docdpag) as "
                                       "atraso, cast(docobs as varchar(250)) as docobs, parcnpjcpf ");
    sql += QStringLiteral("from par join doc on docdevparcod = parcod join tc on doctccod = tccod where docempparcod "
                          "= :0 ");
    // The open list excludes the 'BA', 'RN', 'EX' and 'DD' statuses. The paid list takes 'BA'
    // only.
    sql += quitados ? QStringLiteral("and docsta = 'BA' ") : QStringLiteral("and docsta not in ('BA','RN','EX','DD') ");
    sql += QStringLiteral("and doctipo in ('CRV') ");
    // Parameter :0 is always the company. Later filters append after it in the order they are
    // tested.
    QVariantList valores{f.Empresa};
    // Appends a value and returns its placeholder, numbered by its position. With a date range, De
    // becomes :1 and Ate :2, and a later partner filter becomes :3.
    const auto parametro = [&valores](const QVariant &v) {
        valores << v;
        return QStringLiteral(":%1").arg(valores.size() - 1);
    };
    // The date filter applies only when both ends are given. A single end is ignored and the range
    // stays open.
    if (f.De && f.Ate) {
        // Lancamento filters on docdlan and Baixa on docdbai. Any other choice, including
        // Vencimento, falls to docdvenc.
        const QString coluna = f.TipoData == DataListaVale::Lancamento ? QStringLiteral("docdlan")
                               : f.TipoData == DataListaVale::Baixa   ? QStringLiteral("docdbai")
                                                                      : QStringLiteral("docdvenc");
        sql += QStringLiteral("and (cast(%1 as date) between %2 and ").arg(coluna, parametro(*f.De));
        sql += parametro(*f.Ate) + QStringLiteral(") ");
    }
    // A code that is not a number filters on 0, as the screen always did.
    const auto codigo = [](const QString &texto) {
        bool ok = false;
        // Surrounding spaces are ignored, but any other non-digit makes toInt fail. " 12 " filters
        // on 12, while "12a" filters on 0.
        const int n = texto.trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    if (quitados && !f.Cobranca.trimmed().isEmpty())
        sql += QStringLiteral("and doctccod = ") + parametro(codigo(f.Cobranca)) + QLatin1Char(' ');
    if (!f.Parceiro.trimmed().isEmpty())
        sql += QStringLiteral("and docdevparcod = ") + parametro(codigo(f.Parceiro)) + QLatin1Char(' ');
    // Upper-casing both sides makes the observation match case-insensitive.
    if (!f.Observacao.isEmpty())
        sql += QStringLiteral("and upper(docobs) like ")
               + parametro(QStringLiteral("%") + EscapaLike(f.Observacao.toUpper()) + QStringLiteral("%"))
               + QLatin1Char(' ');
    // Matches the text form of the amount, so "50" finds 150.00 as well as 50.25.
    if (!f.Valor.isEmpty())
        sql += QStringLiteral("and cast(docv as varchar(254)) like ")
               + parametro(QStringLiteral("%") + EscapaLike(f.Valor) + QStringLiteral("%")) + QLatin1Char(' ');
    // Indexed by the OrdemListaVale value, so this array must keep the enum's order. doccod is
    // appended as a tie-break to keep the row order stable.
    static const char *const ordens[] = {"cast(docdvenc as date)", "pardes", "docv", "doc_notafiscal", "docnum"};
    sql += QStringLiteral("order by ") + QString::fromLatin1(ordens[static_cast<int>(f.Ordem)])
           + (f.Crescente ? QString() : QStringLiteral(" desc")) + QStringLiteral(", doccod");

    auto q = std::make_unique<TQuery>();
    q->SetDatabase(vuzov);
    q->SQL.SetText(sql);
    // Each placeholder ":i" is bound by name to the value at index i of `valores`.
    for (int i = 0; i < valores.size(); ++i)
        q->ParamByName(QString::number(i))->SetValue(valores.at(i));
    q->Open();
    return q;
}

} // namespace

std::unique_ptr<TQuery> AbreValesAbertos(const FiltroListaVale &filtro)
{
    return abreLista(filtro, false);
}

std::unique_ptr<TQuery> AbreValesQuitados(const FiltroListaVale &filtro)
{
    return abreLista(filtro, true);
}

// An empty list yields a count of 0 and a default Decimal total.
ResumoListaVale ResumoDaLista(TDataSet *lista)
{
    ResumoListaVale r;
    for (lista->First(); !lista->Eof(); lista->Next()) {
        ++r.Quantidade;
        r.Total += lista->FieldByName(QStringLiteral("docv"))->AsDecimal();
    }
    // Rewinds to the first row so that a report or grid reading the list afterwards starts at the
    // top.
    lista->First();
    return r;
}

QString TextoResumoVales(const ResumoListaVale &resumo)
{
    // The count is padded to at least two digits: 2 shows as "02", and 123 stays "123".
    return QStringLiteral("Qt.Títulos: ") + QStringLiteral("%1").arg(resumo.Quantidade, 2, 10, QLatin1Char('0'))
           + QStringLiteral("              Total: ") + resumo.Total.format(u"#,##0.00");
}

QString DataImpressaoVale(int empresa, const QDate &dia)
{
    // The city is that of the company's own partner row. If no city is found the text is empty,
    // and the line starts with ", ".
    const QString cidade = RetornaValor(QStringLiteral("select mundes from par join mun on parmuncod = muncod where "
                                                       "parcod = :0"),
                                        empresa)
                               .toString()
                               .trimmed();
    // The day keeps two digits, and the month name comes from the Brazilian Portuguese locale
    // whatever the system locale is.
    return cidade + QStringLiteral(", ") + dia.toString(QStringLiteral("dd")) + QStringLiteral(" de ")
           + QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(dia.month()) + QStringLiteral(" de ") + QString::number(dia.year());
}

void ImprimeListaVales(TDataSet *lista, bool quitados, const QString &data)
{
    // A closed list is refused before ResumoDaLista would walk it.
    if (!lista->Active() || lista->IsEmpty())
        throw Exception(QStringLiteral("Não há o que ser Impresso"));
    // Besides giving the totals, the summary leaves the list on its first row for the report.
    const ResumoListaVale r = ResumoDaLista(lista);
    ExecutaRave(quitados ? QStringLiteral("CPRValeQui.RAV") : QStringLiteral("CPRValeAb.RAV"),
                {QStringLiteral("Data"), QStringLiteral("Total"), QStringLiteral("QtdeTitulos")},
                {data, r.Total.format(u"#,#0.00"), QString::number(r.Quantidade)}, {{QStringLiteral("lista"), lista}});
}

// Reads the title and the names of its partner and entering user, along with the company and
// partner addresses. It then passes nineteen named values and the title dataset to the "Vale.RAV"
// report.
void ImprimeReciboVale(int titulo, int empresa, const QString &planoConta)
{
    TQuery vale;
    vale.SetDatabase(vuzov);
    vale.SQL.SetText(QStringLiteral("select cpr.*, pardes as \"ParDes\" from cpr left join par on parcod = cprparcod "
                                    "where cprcod=:0 and cprempparcod=:1"));
    vale.Params[0].SetAsInteger(titulo);
    vale.Params[1].SetAsInteger(empresa);
    // Only an existing title is printed. Nothing is read for the addresses until this check
    // passes.
    AbreTabela(&vale);
    if (vale.IsEmpty())
        throw Exception(QStringLiteral("Nestas condições não há o que ser impresso."));
    const QVariantList emp =
        RetornaValor(QStringLiteral("select pardes,parcnpjcpf,parierg,parrua,parbai,mundes,munufsigla,parcep,parfone,"
                                    "parfax from par join mun on parcod=:0 and parmuncod=muncod"),
                     empresa)
            .toList();
    // A customer is written to at his billing address, with its contact;
    // any other partner at his own address.
    const QVariantList par = RetornaValor(
        QStringLiteral("select parierg, parcnpjcpf, pardes, case when cliparcod is null then parrua else cliruacob end, "
                       "case when cliparcod is null then parbai else clibaicob end, m.mundes, m.munufsigla, case when "
                       "cliparcod is null then parcep else clicepcob end, case when cliparcod is null then parfone else "
                       "clifonecob end, case when cliparcod is null then parfax else clifaxcob end, parcel, "
                       "case when cliparcod is null then '' else clicontcob end from par left join cli on cliparcod = "
                       "parcod left join mun m on m.muncod = case when cliparcod is null then parmuncod else "
                       "climuncodcob end where parcod=:0"),
                                          vale.FieldByName(QStringLiteral("cprparcod"))->AsInteger())
                                 .toList();
    // A missing column or row reads as an empty string, so an absent company or partner row prints
    // blank fields instead of failing.
    const auto t = [](const QVariantList &l, int i) { return l.value(i).toString().trimmed(); };
    // Titles of type 'CPF' or 'CPO' label the partner "Credor:". Every other type, 'CRV' vouchers
    // included, labels it "Devedor:".
    const QString tipo = vale.FieldByName(QStringLiteral("cprtipo"))->AsString().trimmed();
    const QString funcionario = RetornaValor(QStringLiteral("select pardes from par where parcod=:0"),
                                             vale.FieldByName(QStringLiteral("cprfunparcod"))->AsInteger())
                                    .toString();
    ExecutaRave(
        QStringLiteral("Vale.RAV"),
        {QStringLiteral("Data"), QStringLiteral("Empresa"), QStringLiteral("EmpresaDocumentos"),
         QStringLiteral("EmpresaEndereco"), QStringLiteral("EmpresaContato"), QStringLiteral("PlConta"),
         QStringLiteral("Parceiro"), QStringLiteral("IE"), QStringLiteral("Razao"), QStringLiteral("Rua"),
         QStringLiteral("Bai"), QStringLiteral("Municipio"), QStringLiteral("UF"), QStringLiteral("CEP"),
         QStringLiteral("Fone"), QStringLiteral("Fax"), QStringLiteral("Cel"), QStringLiteral("Contato"),
         QStringLiteral("Funcionario")},
        {DataImpressaoVale(empresa, DataHoraServidor().date()), t(emp, 0),
         QStringLiteral("CNPJ:") + FormataCNPJCPF(t(emp, 1)) + QStringLiteral("  Inscr.Est.:") + t(emp, 2),
         t(emp, 3) + QStringLiteral(", ") + t(emp, 4) + QStringLiteral(", ") + t(emp, 5) + QLatin1Char('-') + t(emp, 6),
         t(emp, 7) + QStringLiteral(" Fone: ") + t(emp, 8) + QStringLiteral(", Fax: ") + t(emp, 9), planoConta,
         tipo == QLatin1String("CPF") || tipo == QLatin1String("CPO") ? QStringLiteral("Credor:")
                                                                       : QStringLiteral("Devedor:"),
         t(par, 0), FormataCNPJCPF(t(par, 1)) + QStringLiteral(" - ") + t(par, 2), t(par, 3), t(par, 4), t(par, 5),
         t(par, 6), t(par, 7), t(par, 8), t(par, 9), t(par, 10), t(par, 11), funcionario},
        {{QStringLiteral("RvQRecCPR"), &vale}});
}

} // namespace kv
