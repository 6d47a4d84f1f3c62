/*
 * Sets up the counter cash desk's settlement on top of the retail order's settlement. It wraps the
 * retail handlers of the documents dataset (QueryDoc) by saving each one and calling it from a new
 * handler. SelecionaParcelas builds the instalment query (QueryCPRPG) from the filters and reopens
 * the documents. New documents take their defaults from the current and the marked instalments.
 * The change given back in the documents adjusts the panel totals. EfetivaParcelas hands the
 * marked instalments to the inherited Efetiva and reports what the last settlement wrote. A
 * separate invoice list (QNF) keeps its own marks and totals.
 */
#include "counter/cash_desk/EfetivacaoCaixaBalcao.h"

#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "counter/cash_desk/CaixaBalcao.h"
#include "finance/receivables/TServicoEfetivacaoComContas.h"
#include "invoicing/run/FaturamentoServidor.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

#include <QHash>
#include <QVariantList>

namespace {

TField *campoDoc(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// Abort stops the post in progress. Each check returns at its first failure, so the user sees one
// message at a time.
void recusaDocumento(const char *mensagem)
{
    Mensagem(QString::fromUtf8(mensagem), 4);
    Abort();
}

} // namespace

namespace kv {

EfetivacaoCaixaBalcao::EfetivacaoCaixaBalcao()
{
    // The document checks of the cash desk come before the retail ones
    // (collection type, bank-slip number, account, original due date) and
    // the value after them.
    auto doVarejo = QueryDoc.BeforePost;
    // The previous handler is copied into the lambda before the property is replaced; reading it
    // from the property afterwards would make the handler call itself. The same capture is used
    // for the calculated fields, the open handler and the new-record handler below.
    QueryDoc.BeforePost = [this, doVarejo](TDataSet *d) {
        checaDocumento(d);
        doVarejo(d);
        if (campoDoc(d, "doc_cc_id")->AsInteger() == 0)
            recusaDocumento("Informe o Centro de Custo.");
        if (campoDoc(d, "docv")->IsNull() || campoDoc(d, "docv")->AsDecimal() <= Decimal())
            recusaDocumento("O valor do Documento deve ser maior que zero.");
    };
    // The documents' dates are the settlement's, their debtor and company
    // the marked instalment's.
    QNF.SetName(QStringLiteral("QNF"));
    // Cached updates with USNF as the update object keep posted marks in the dataset. With
    // AutoEdit off, typing in the grid does not start an edit; only marcaNota edits rows.
    QNF.SetDatabase(vuzov);
    QNF.SetCachedUpdates(true);
    QNF.SetUpdateObject(&USNF);
    DsNF.SetDataSet(&QNF);
    DsNF.AutoEdit = false;
    // The invoice list only changes by the marks. Inserting and deleting rows are refused.
    QNF.BeforeInsert = [](TDataSet *) { Abort(); };
    QNF.BeforeDelete = [](TDataSet *) { Abort(); };
    QNF.AfterOpen = [](TDataSet *d) { campoDoc(d, "nfvl")->SetDisplayFormat(QStringLiteral("#,##0.00")); };
    // The documents carry what the settlement writes of them: the issue
    // date, the instalment number and the change given back among them.
    static const char *colunasDoc =
        "docempparcod,doccod,doctipo,docsta,docdvenc,docv,doclanccredcli,docbaicredcli,docdesc,doctccod,docnum,"
        "docbancod,docag,doccc,docdlan,docdpag,docdbai,docdevparcod,docdsta,docjuros,docdvenco,docfunparcod,"
        "docrcaparcod,docnn,docdescb,docjurosb,doc_d_competencia,doc_cart_codigo,doc_conta_id,doc_notafiscal,"
        "doc_arq_remessa,docdemi,doc_cc_id,doc_cx_ef,docefetcxcod,docefetusuparcod,docefetdt,docdonocxcod,"
        "docdonousuparcod,docdonodt,doccarcod,docparc,doctroco";
    // Select, insert and update are all built from this one list, so they cannot drift apart.
    // Example: "docv" gives the value ":docv" and the assignment "docv = :docv".
    const QStringList colunas = QString::fromLatin1(colunasDoc).split(u',');
    QStringList valores, atribuicoes;
    for (const QString &c : colunas) {
        valores << u':' + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    QueryDoc.SQL.SetText(QStringLiteral("select %1 from doc where doccod = 0").arg(colunas.join(u',')));
    USDoc.InsertSQL.SetText(
        QStringLiteral("insert into doc (%1) values (%2)").arg(colunas.join(u','), valores.join(u',')));
    // The row is found by its old key, so a changed key in the edited row still updates the stored
    // row.
    USDoc.ModifySQL.SetText(QStringLiteral("update doc set %1 where docempparcod = :OLD_docempparcod and doccod = "
                                           ":OLD_doccod")
                                .arg(atribuicoes.join(u',')));
    QueryDoc.AddField(QStringLiteral("Centro_Custo"), ftString, fkCalculated, 80);
    QueryDoc.AddField(QStringLiteral("tctdoc"), ftString, fkCalculated, 5);
    auto calculadosVarejo = QueryDoc.OnCalcFields;
    QueryDoc.OnCalcFields = [calculadosVarejo](TDataSet *d) {
        calculadosVarejo(d);
        // A null code leaves the description empty without running a query.
        const QVariant centro = campoDoc(d, "doc_cc_id")->Value();
        campoDoc(d, "Centro_Custo")
            ->SetAsString(centro.isNull() ? QString()
                                          : RetornaValor(SQLGrade(QStringLiteral("doc_cc_id"), 1), centro)
                                                .toString());
        const QVariant cobranca = campoDoc(d, "doctccod")->Value();
        campoDoc(d, "tctdoc")->SetAsString(
            cobranca.isNull() ? QString()
                              : RetornaValor(QStringLiteral("select tctdoc from tc where tccod =:0 "), cobranca)
                                    .toString()
                                    .trimmed());
    };
    auto abertoVarejo = QueryDoc.AfterOpen;
    // Runs after the retail handler, so these formats and labels replace any that it set.
    QueryDoc.AfterOpen = [abertoVarejo](TDataSet *d) {
        abertoVarejo(d);
        for (const char *c : {"doctroco", "doclanccredcli", "docbaicredcli", "docv", "docdesc"})
            campoDoc(d, c)->SetDisplayFormat(QStringLiteral("#,#00.00"));
        campoDoc(d, "doctroco")->SetDisplayLabel(QStringLiteral("Troco"));
        campoDoc(d, "docdemi")->SetDisplayLabel(QStringLiteral("Dt. Emi"));
        campoDoc(d, "Centro_Custo")->SetDisplayLabel(QStringLiteral("Centro Custo"));
    };
    auto novoVarejo = QueryDoc.OnNewRecord;
    QueryDoc.OnNewRecord = [this, novoVarejo](TDataSet *d) {
        novoVarejo(d);
        novoDocumento(d);
    };
}

void EfetivacaoCaixaBalcao::novoDocumento(TDataSet *d)
{
    // The defaults come from the instalment the cursor is on, not necessarily a marked one.
    TDataSet *p = &QueryCPRPG;
    campoDoc(d, "docdlan")->SetAsDateTime(DataHoraServidor());
    campoDoc(d, "docempparcod")->SetValue(campoDoc(p, "cprpgcprempparcod")->Value());
    campoDoc(d, "docdemi")->SetValue(campoDoc(p, "cprdemi")->Value());
    campoDoc(d, "docnn")->SetValue(campoDoc(p, "cprpgnn")->Value());
    // The instalment number of the last marked instalment in list order.
    const TField *marca = campoDoc(p, "check");
    const TField *parcela = campoDoc(p, "cprpgparc");
    QVariant ultima;
    // Rows are scanned from 1 to RecordCount, and each marked row overwrites the one before.
    // Example: with marks on rows 2 and 5, row 5's cprpgparc is used. With no mark, docparc is set
    // to null.
    for (int r = 1; r <= p->RecordCount(); ++r)
        if (p->ValueAt(r, marca).toString().trimmed() == QLatin1String("X"))
            ultima = p->ValueAt(r, parcela);
    campoDoc(d, "docparc")->SetValue(ultima);
    // What the documents still lack, the change given back counted.
    campoDoc(d, "docv")->SetAsDecimal(TextoParaValor(Painel(4, 4)));
    // A cheque document has its change cleared straight away.
    AjustaTroco();
}

Decimal EfetivacaoCaixaBalcao::TrocoDocumentos() const
{
    Decimal troco;
    // const_cast is needed because the dataset's reading calls are not const. A closed document
    // list counts no change.
    auto *doc = const_cast<TQuery *>(&QueryDoc);
    if (!doc->Active())
        return troco;
    const TField *campo = doc->FieldByName(QStringLiteral("doctroco"));
    for (int r = 1; r <= doc->RecordCount(); ++r) {
        Decimal v;
        // Values that do not convert, such as null change, are skipped. Example: change of 5,00,
        // null and 2,50 adds up to 7,50.
        if (Decimal::fromVariant(doc->ValueAt(r, campo), &v))
            troco += v;
    }
    return troco;
}

QString EfetivacaoCaixaBalcao::Painel(int barra, int painel) const
{
    const QString texto = EfetivacaoPedidoPV::Painel(barra, painel);
    // Only panel 4 of bars 3 and 4 is adjusted. With zero change the inherited text is returned as
    // it is.
    const bool total = painel == 4 && (barra == 3 || barra == 4);
    if (!total)
        return texto;
    const Decimal troco = TrocoDocumentos();
    if (troco == Decimal())
        return texto;
    // Example: an inherited value of "100,00" with 10,00 of change gives "90,00" on bar 3 and
    // "110,00" on bar 4.
    return barra == 3 ? (TextoParaValor(texto) - troco).format(u"#,##0.00")
                      : (TextoParaValor(texto) + troco).format(u"##,#0.00");
}

bool EfetivacaoCaixaBalcao::AjustaTroco()
{
    TDataSet *d = &QueryDoc;
    const QVariant cobranca = campoDoc(d, "doctccod")->Value();
    // The type of collection is looked up in tc. A null code counts as not a cheque, without
    // running a query.
    const bool cheque =
        !cobranca.isNull()
        && RetornaValor(QStringLiteral("select tctdoc from tc where tccod =:0 "), cobranca).toString().trimmed()
               == QLatin1String("CH");
    if (cheque && !campoDoc(d, "doctroco")->IsNull()) {
        // An edit starts only from browse mode. A document already being inserted or edited stays
        // in that state, and the cleared change is posted with it.
        if (d->State() == dsBrowse)
            d->Edit();
        campoDoc(d, "doctroco")->Clear();
    }
    return cheque;
}

QString EfetivacaoCaixaBalcao::SQLGrade(const QString &campo, int tipo)
{
    // Kind 1 returns a single description for a code. Any other kind returns the code and
    // description search list, matched by LIKE on the code cast to text.
    if (campo == QLatin1String("docbancod"))
        return tipo == 1 ? QStringLiteral("Select bandes from ban where bancod = :0")
                         : QStringLiteral("Select bancod as Código,bandes as Descrição from ban where cast(bancod as "
                                          "varchar(254)) Like :0 order by bancod");
    if (campo == QLatin1String("cprpgtccod") || campo == QLatin1String("doctccod"))
        return tipo == 1 ? QStringLiteral("Select tcdes from tc where tccod = :0")
                         : QStringLiteral("Select tccod as Código,tcdes as Descrição from tc where cast(tccod as "
                                          "varchar(254)) Like :0 order by tccod");
    if (campo == QLatin1String("cpr_conta_id") || campo == QLatin1String("doc_conta_id"))
        return tipo == 1 ? QStringLiteral("Select distinct conta_descricao from conta where conta_id = :0 and "
                                          "conta_status<>'I' ")
                         : QStringLiteral("Select conta_id as Código,conta_descricao as Descrição,gc_descricao as "
                                          "grupo from conta join grupo_conta on conta_gc_id = gc_id where "
                                          "cast(conta_id as varchar(254)) Like :0 and conta_status<>'I' order by "
                                          "conta_id");
    if (campo == QLatin1String("cpr_cc_id") || campo == QLatin1String("doc_cc_id")) {
        // The company's number comes from the session, never from typing.
        const QString nivel = QStringLiteral(" cc_nivel = (select conf_nivel_maximo_cc from conf where "
                                             "confempparcod = %1)")
                                  .arg(CodigoEmpresa);
        return tipo == 1 ? QStringLiteral("select cc_descricao from centro_custo where cc_id = :0 and") + nivel
                         : QStringLiteral("select cc_id as Código,cc_descricao as Descrição from centro_custo where "
                                          "cast(cc_id as varchar(254)) Like :0 and")
                               + nivel + QStringLiteral(" order by cc_descricao");
    }
    return QString();
}

QString EfetivacaoCaixaBalcao::DescricaoGrade(const QString &campo)
{
    static const QHash<QString, QString> descricoes{
        {QStringLiteral("cprpgtccod"), QStringLiteral("tcdes")},
        {QStringLiteral("cpr_conta_id"), QStringLiteral("ContaDes")},
        {QStringLiteral("cpr_cc_id"), QStringLiteral("ccdes")},
        {QStringLiteral("doctccod"), QStringLiteral("cobranca")},
        {QStringLiteral("docbancod"), QStringLiteral("banco")},
        {QStringLiteral("doc_conta_id"), QStringLiteral("Conta")},
        {QStringLiteral("doc_cc_id"), QStringLiteral("Centro_Custo")},
    };
    // Columns not in the table get an empty string.
    return descricoes.value(campo);
}

void EfetivacaoCaixaBalcao::FiltraMarcadas(bool somenteMarcadas)
{
    TDataSet *p = &QueryCPRPG;
    // The call does nothing on a closed list, or when the filter is already in the requested
    // state.
    if (!p->Active() || p->Filtered() == somenteMarcadas)
        return;
    // Any pending edit is settled first, because filtering moves through the records.
    p->CheckBrowseMode();
    if (somenteMarcadas) {
        // The handler is set before filtering is switched on, and it is cleared only after
        // filtering is off. This way the filter never runs without it.
        p->OnFilterRecord = [](TDataSet *ds, bool &aceita) {
            aceita = campoDoc(ds, "check")->AsString().trimmed() == QLatin1String("X");
        };
        p->SetFiltered(true);
    } else {
        p->SetFiltered(false);
        p->OnFilterRecord = nullptr;
    }
}

void EfetivacaoCaixaBalcao::checaDocumento(TDataSet *d)
{
    if (campoDoc(d, "docdvenc")->IsNull())
        recusaDocumento("Informe a data de vencimento.");
    if (campoDoc(d, "doctccod")->AsInteger() == 0)
        recusaDocumento("Informe o Tipo de Cobrança.");
    // Bank, branch, account and number are required only when the type of collection is cheque.
    if (RetornaValor(QStringLiteral("select tctdoc from tc where tccod = :0"), campoDoc(d, "doctccod")->AsInteger())
            .toString()
            .trimmed()
        == QLatin1String("CH")) {
        if (campoDoc(d, "docbancod")->AsInteger() == 0)
            recusaDocumento("Informe o Banco.");
        if (campoDoc(d, "docag")->AsString().trimmed().isEmpty())
            recusaDocumento("Informe a Agência.");
        if (campoDoc(d, "doccc")->AsString().trimmed().isEmpty())
            recusaDocumento("Informe a Conta Corrente.");
        if (campoDoc(d, "docnum")->AsString().trimmed().isEmpty())
            recusaDocumento("Informe o número do cheque.");
    }
}

void EfetivacaoCaixaBalcao::SelecionaParcelas(const FiltrosDesdobramento &f)
{
    // The server's invoicing names the order on the invoice's items only:
    // an invoice without nfpvcod is the order of its items.
    QString sql = QStringLiteral(R"(select cast('' as char(1)) as check, cprpgdvenc, cprpgtccod, cprpgv, cprpgdescv,
  cast(cprdocnum ||'-'|| cprdocserie ||'/'|| cprpgcod as varchar(10)) as parcela,
  cprdevparcod, cprpgnumdoc, cprpgbancod, cprpgag, cprpgcc, cprpgnn, cprpg_d_competencia, cpr_cart_codigo,
  cprrcaparcod, cprtipo, cprdocnum, cpr_notafiscal, cprpgcprcod, cprpgcod, cprpgcprempparcod,
  cpr_conta_id, cpr_cc_id, (select cc_descricao from centro_custo where cc_id = cpr_cc_id) as ccdes,
  cprpgsta, cprpgfunparcod, cprpgdvenco, cprdemi, cprpg_arq_remessa, cprpgdpag, nfcarcod, cprpgparc,
  opnfsta, opnfesp, nfnum, nfe_infprot_nprot, cprnfcod
from cpr
  join cprpg on cprcod = cprpgcprcod and cprempparcod = cprpgcprempparcod
  join nf on cprnfcod = nfcod
  join pv on pvempparcod = nfempparcod
         and pvcod = coalesce(nfpvcod, (select min(nfippcod) from nfi where nfinfcod = nfcod))
  join opnf on opnfcod = nfopnfcod
  left join nfe on nfenfcod = nfcod
where cprtipo in ('CRC','CRO') and pvcanal in %1 and cprpgsta in ('A'))")
                      .arg(CaixaBalcao::CanaisCaixa());
    // Every typed value is bound.
    QVariantList valores;
    // Each placeholder is numbered by the count of values so far. Example: with a period and
    // client "12", the conditions are inicio :0, fim :1 and cprdevparcod :2.
    auto condicao = [&](const char *texto, const QVariant &valor) {
        sql += QStringLiteral("\n  and ") + QString::fromLatin1(texto).arg(valores.size());
        valores << valor;
    };
    if (!f.qualquerData) {
        // The dates are bound as ISO text and cast to date on the server, and cprdlan is cast the
        // same way. This compares whole days.
        condicao("cast(cprdlan as date) >= cast(:%1 as date)", f.inicio.toString(QStringLiteral("yyyy-MM-dd")));
        condicao("cast(cprdlan as date) <= cast(:%1 as date)", f.fim.toString(QStringLiteral("yyyy-MM-dd")));
    }
    const struct {
        const QString &texto;
        const char *condicao;
    } codigos[] = {{f.cliente, "cprdevparcod = :%1"},
                   {f.carregamento, "nfcarcod = :%1"},
                   {f.rca, "nfrcaparcod = :%1"},
                   {f.nota, "cprdocnum = :%1"}};
    for (const auto &c : codigos)
        if (const int codigo = CodigoDigitado(c.texto); codigo > 0)
            condicao(c.condicao, codigo);
    sql += QStringLiteral("\norder by cprdocnum, cprpgdvenc");
    // Controls are re-enabled on both paths: after a throw here, or after the try block when there
    // is no error.
    QueryCPRPG.DisableControls();
    try {
        QueryCPRPG.Close();
        QueryCPRPG.SQL.SetText(sql);
        for (int i = 0; i < valores.size(); ++i)
            QueryCPRPG.Params[i].SetValue(valores[i]);
        AbreTabela(&QueryCPRPG);
        QueryCPRPG.First();
        // Reopening the documents' query starts a fresh document list for the new selection.
        QueryDoc.Close();
        QueryDoc.Open();
    } catch (...) {
        QueryCPRPG.EnableControls();
        throw;
    }
    QueryCPRPG.EnableControls();
    // The mark-all title and the totals are reset together, because the reopened list has no
    // marks.
    TituloMarca.clear();
    ZeraTotais();
}

bool EfetivacaoCaixaBalcao::EfetivaParcelas(int caixa, NotaEfetivada *nota)
{
    DataPagamento = DataHoraServidor();
    // The services choose the marked instalments themselves, over the
    // whole list.
    FiltraMarcadas(false);
    if (!QueryCPRPG.Active() || QueryCPRPG.IsEmpty())
        return false;
    // Both values are read from the row the cursor is on after the filter is removed.
    const int carregamento = campoDoc(&QueryCPRPG, "nfcarcod")->AsInteger();
    // The instalment's own invoice, by its key: a number repeats across
    // series, and every counter sale without a loading shares loading 0.
    const int notaParcela = campoDoc(&QueryCPRPG, "cprnfcod")->AsInteger();
    // What the services wrote is what the message tells, not what was
    // marked: another desk may have settled an instalment meanwhile, and a
    // failure leaves those settled before it.
    EsqueceUltimaEfetivacao();
    const bool efetivou = Efetiva(caixa, carregamento);
    const ResultadoEfetivacao &resultado = UltimaEfetivacao();
    // False is returned only when Efetiva failed and nothing was written. A partial settlement
    // still reports what it wrote.
    if (!efetivou && resultado.parcelas == 0)
        return false;
    // The type of operation and the key of the instalment's invoice. When nothing is found, the
    // list is empty: especie stays empty and nota stays 0.
    const QVariantList nf =
        RetornaValor(QStringLiteral("select opnfesp, nfcod from nf join opnf on opnfcod = nfopnfcod where nfcod = :0"),
                     notaParcela)
            .toList();
    if (nota) {
        nota->especie = nf.value(0).toString().trimmed();
        nota->nota = nf.value(1).toInt();
        nota->parcelas = resultado.parcelas;
        nota->total = resultado.total;
        nota->caixa = caixa;
        nota->puladas = resultado.Puladas();
        nota->notas.clear();
        if (!resultado.titulos.empty()) {
            QStringList empresas, titulos;
            for (const auto &[empresa, titulo] : resultado.titulos) {
                empresas << QString::number(empresa);
                titulos << QString::number(titulo);
            }
            // The two arrays are passed as PostgreSQL array literals and unnested in step, so each
            // company is paired with its own title. Example: the pairs (1,50) and (1,51) are sent
            // as "{1,1}" and "{50,51}". Two titles of the same invoice give one row because of
            // distinct.
            const auto q = AbreConsulta(
                QStringLiteral("select distinct nfnum, nfserie from cpr join nf on nfcod = cprnfcod join unnest(cast(:0 "
                               "as integer[]), cast(:1 as integer[])) as t(empresa, titulo) on cprempparcod = "
                               "t.empresa and cprcod = t.titulo order by nfnum, nfserie"),
                QVariantList{u'{' + empresas.join(u',') + u'}', u'{' + titulos.join(u',') + u'}'});
            for (; !q->Eof(); q->Next())
                nota->notas << q->FieldByName(QStringLiteral("nfnum"))->AsString() + u'-'
                                   + q->FieldByName(QStringLiteral("nfserie"))->AsString().trimmed();
        }
    }
    return true;
}

QString NotaEfetivada::Texto() const
{
    QString texto = parcelas > 0 ? QStringLiteral("Efetivação gravada com sucesso: %1 parcela(s), total %2, no caixa "
                                                  "%3.\nNota(s) Fiscal(is): %4.")
                                       .arg(parcelas)
                                       .arg(total.format(u"#,##0.00"))
                                       .arg(caixa)
                                       .arg(notas.join(QStringLiteral(", ")))
                                 : QStringLiteral("Nenhuma parcela foi efetivada no caixa %1.").arg(caixa);
    // Skipped instalments are listed after either message.
    if (!puladas.isEmpty())
        texto += QStringLiteral("\nParcela(s) não efetivada(s):\n") + puladas;
    return texto;
}

void EfetivacaoCaixaBalcao::SelecionaNotasSemContas(const FiltrosDesdobramento &f)
{
    QString sql = QStringLiteral(R"(select cast('' as char(1)) as check, nfvl, nfnum, nfserie, nfparcod, nfempparcod,
  nfrcaparcod, nfdtemi, nfcarcod, pardes
from nf
  join opnf on opnfcod = nfopnfcod
  join par on parcod = nfparcod
  join cli on cliparcod = nfparcod
where nfempparcod = :0 and opnfnat = 'S' and opnfcpr = 'N' and opnftopnfcod <> 'AJ')");
    // The company is :0, so the typed codes start at :1. Example: with loading "7" and invoice
    // "120" the conditions are nfcarcod = :1 and nfnum = :2.
    QVariantList valores{CodigoEmpresa};
    const struct {
        const QString &texto;
        const char *condicao;
    } codigos[] = {{f.carregamento, "nfcarcod = :%1"},
                   {f.rca, "nfrcaparcod = :%1"},
                   {f.cliente, "nfparcod = :%1"},
                   {f.nota, "nfnum = :%1"}};
    for (const auto &c : codigos)
        if (const int codigo = CodigoDigitado(c.texto); codigo > 0) {
            sql += QStringLiteral("\n  and ") + QString::fromLatin1(c.condicao).arg(valores.size());
            valores << codigo;
        }
    sql += QStringLiteral("\norder by nfempparcod, nfnum, nfserie, nfparcod");
    QNF.Close();
    QNF.SQL.SetText(sql);
    for (int i = 0; i < valores.size(); ++i)
        QNF.Params[i].SetValue(valores[i]);
    AbreTabela(&QNF);
    TotalNotas = Decimal();
    QuantidadeNotas = 0;
    TituloMarcaNotas.clear();
}

void EfetivacaoCaixaBalcao::marcaNota(bool marcada)
{
    // The comparison is with "X" exactly; an unmarked row holds " ".
    const bool estava = campoDoc(&QNF, "check")->AsString() == QLatin1String("X");
    // Nothing changes when the row is already in the requested state, so repeated calls do not
    // count a value twice.
    if (estava == marcada)
        return;
    QNF.Edit();
    campoDoc(&QNF, "check")->SetAsString(marcada ? QStringLiteral("X") : QStringLiteral(" "));
    QNF.Post();
    const Decimal valor = campoDoc(&QNF, "nfvl")->AsDecimal();
    // Example: marking an invoice of 150,00 adds 150,00 and 1 to the totals, and unmarking it
    // takes them off again.
    TotalNotas += marcada ? valor : -valor;
    QuantidadeNotas += marcada ? 1 : -1;
}

void EfetivacaoCaixaBalcao::MarcaNota()
{
    if (QNF.Active() && !QNF.IsEmpty())
        marcaNota(campoDoc(&QNF, "check")->AsString() != QLatin1String("X"));
}

void EfetivacaoCaixaBalcao::MarcaTodasNotas()
{
    if (!QNF.Active() || QNF.IsEmpty())
        return;
    // The title's mark works as a toggle: the first call marks every row and the next one unmarks
    // them all.
    const bool marca = TituloMarcaNotas != QLatin1String("X");
    TituloMarcaNotas = marca ? QStringLiteral("X") : QString();
    QNF.DisableControls();
    // Controls stay disabled while the cursor runs through the list. Afterwards it goes back to
    // the first row.
    for (QNF.First(); !QNF.Eof(); QNF.Next())
        marcaNota(marca);
    QNF.First();
    QNF.EnableControls();
    // Unmarking all sets the totals to zero outright rather than leaving them to the sums of the
    // subtractions.
    if (!marca) {
        TotalNotas = Decimal();
        QuantidadeNotas = 0;
    }
}

bool EfetivacaoCaixaBalcao::ConfirmaNotasSemContas()
{
    if (QuantidadeNotas <= 0) {
        Mensagem(QStringLiteral("Selecione pelo menos uma nota."), 8);
        return false;
    }
    return true;
}

bool EfetivacaoCaixaBalcao::CarregamentoComParcelasAbertas(int carregamento)
{
    // A loading of zero or below is answered without a query.
    if (carregamento <= 0)
        return false;
    // Invoices are matched by company, number, series and debtor, not by cprnfcod. The query stops
    // at the first open instalment it finds.
    return ExisteRegistro(QStringLiteral(R"(select 1 from cprpg
  join cpr on cprcod = cprpgcprcod and cprempparcod = cprpgcprempparcod
  join nf on nfempparcod = cprempparcod and nfnum = cprdocnum and nfserie = cprdocserie and nfparcod = cprparcod
where nfcarcod = :0 and cprpgsta = 'A' and cprtipo in ('CRC','CRO')
limit 1)"),
                          carregamento);
}

} // namespace kv
