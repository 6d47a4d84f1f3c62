#include "counter/cash_desk/EfetivacaoCaixaBalcao.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "counter/cash_desk/CaixaBalcao.h"
#include "invoicing/screens/FaturamentoServidor.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

#include <QVariantList>

namespace {

TField *campoDoc(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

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
    QNF.SetDatabase(vuzov);
    QNF.SetCachedUpdates(true);
    QNF.SetUpdateObject(&USNF);
    DsNF.SetDataSet(&QNF);
    DsNF.AutoEdit = false;
    QNF.BeforeInsert = [](TDataSet *) { Abort(); };
    QNF.BeforeDelete = [](TDataSet *) { Abort(); };
    QNF.AfterOpen = [](TDataSet *d) { campoDoc(d, "nfvl")->SetDisplayFormat(QStringLiteral("#,##0.00")); };
    auto novoVarejo = QueryDoc.OnNewRecord;
    QueryDoc.OnNewRecord = [this, novoVarejo](TDataSet *d) {
        novoVarejo(d);
        campoDoc(d, "docdlan")->SetAsDateTime(DataHoraServidor());
        campoDoc(d, "docempparcod")->SetValue(campoDoc(&QueryCPRPG, "cprpgcprempparcod")->Value());
    };
}

void EfetivacaoCaixaBalcao::checaDocumento(TDataSet *d)
{
    if (campoDoc(d, "docdvenc")->IsNull())
        recusaDocumento("Informe a data de vencimento.");
    if (campoDoc(d, "doctccod")->AsInteger() == 0)
        recusaDocumento("Informe o Tipo de Cobrança.");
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
  opnfsta, opnfesp, nfnum, nfe_infprot_nprot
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
    auto condicao = [&](const char *texto, const QVariant &valor) {
        sql += QStringLiteral("\n  and ") + QString::fromLatin1(texto).arg(valores.size());
        valores << valor;
    };
    if (!f.qualquerData) {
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
    QueryCPRPG.DisableControls();
    try {
        QueryCPRPG.Close();
        QueryCPRPG.SQL.SetText(sql);
        for (int i = 0; i < valores.size(); ++i)
            QueryCPRPG.Params[i].SetValue(valores[i]);
        AbreTabela(&QueryCPRPG);
        QueryCPRPG.First();
        QueryDoc.Close();
        QueryDoc.Open();
    } catch (...) {
        QueryCPRPG.EnableControls();
        throw;
    }
    QueryCPRPG.EnableControls();
    TituloMarca.clear();
    ZeraTotais();
}

bool EfetivacaoCaixaBalcao::EfetivaParcelas(int caixa, NotaEfetivada *nota)
{
    DataPagamento = DataHoraServidor();
    if (!QueryCPRPG.Active() || QueryCPRPG.IsEmpty())
        return false;
    const int carregamento = campoDoc(&QueryCPRPG, "nfcarcod")->AsInteger();
    const QVariantList chave{campoDoc(&QueryCPRPG, "nfnum")->Value(), carregamento,
                             campoDoc(&QueryCPRPG, "cprpgcprempparcod")->Value()};
    if (!Efetiva(caixa, carregamento))
        return false;
    const QVariantList nf =
        RetornaValor(QStringLiteral("select opnfesp, nfcod from nf join opnf on opnfcod = nfopnfcod where nfnum = :0 "
                                    "and coalesce(nfcarcod,0) = :1 and nfempparcod = :2 order by nfcod desc limit 1"),
                     chave)
            .toList();
    if (nota) {
        nota->especie = nf.value(0).toString().trimmed();
        nota->nota = nf.value(1).toInt();
    }
    return true;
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
    const bool estava = campoDoc(&QNF, "check")->AsString() == QLatin1String("X");
    if (estava == marcada)
        return;
    QNF.Edit();
    campoDoc(&QNF, "check")->SetAsString(marcada ? QStringLiteral("X") : QStringLiteral(" "));
    QNF.Post();
    const Decimal valor = campoDoc(&QNF, "nfvl")->AsDecimal();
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
    const bool marca = TituloMarcaNotas != QLatin1String("X");
    TituloMarcaNotas = marca ? QStringLiteral("X") : QString();
    QNF.DisableControls();
    for (QNF.First(); !QNF.Eof(); QNF.Next())
        marcaNota(marca);
    QNF.First();
    QNF.EnableControls();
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
    if (carregamento <= 0)
        return false;
    return ExisteRegistro(QStringLiteral(R"(select 1 from cprpg
  join cpr on cprcod = cprpgcprcod and cprempparcod = cprpgcprempparcod
  join nf on nfnum = cprdocnum and nfserie = cprdocserie and nfparcod = cprparcod
where nfcarcod = :0 and cprpgsta = 'A' and cprtipo in ('CRC','CRO')
limit 1)"),
                          carregamento);
}

} // namespace kv
