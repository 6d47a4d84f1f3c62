// Building the notes of TDMNFe from the invoice tables: the selection check,
// the statement (one row per invoice item, its aliases the NF-e tag names),
// and the note's header, totals, transport and additional information. The
// item and its taxes are in TDMNFeItem.cpp.

#include "dfe/nfe/issuing/TDMNFe.h"

#include "dfe/nfe/issuing/IObserverNFE.h"
#include "dfe/nfe/issuing/TDMNFeMontagem.h"

#include "core/Documentos.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "dfe/core/CodigoNumericoGuardado.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/util/BaseException.h"

#include <QVariantList>

using kv::nfe::montagem::Fixo;
using kv::nfe::montagem::Texto;

namespace kv::nfe::montagem {

QString Texto(TDataSet *Q, const char *coluna)
{
    return Q->FieldByName(QString::fromLatin1(coluna))->AsString();
}

int Inteiro(TDataSet *Q, const char *coluna)
{
    return Q->FieldByName(QString::fromLatin1(coluna))->AsInteger();
}

// Amounts enter the model with four places, a half to the even neighbour.
DecimalFixo Fixo(TDataSet *Q, const char *coluna)
{
    // A null column gives zero instead of failing. As an example, 2.00005 becomes "2.0000" because
    // the digit before the tie is even, and 2.00015 becomes "2.0002". Text that DecimalFixo cannot
    // parse also gives zero.
    TField *f = Q->FieldByName(QString::fromLatin1(coluna));
    if (f->IsNull())
        return DecimalFixo();
    return DecimalFixo::deTexto(f->AsDecimal().toString(4, Rounding::HalfEven)).value_or(DecimalFixo());
}

bool ValorValido(const QString &valor)
{
    // "." and "0" are the placeholders the statement writes for missing text or codes (rcades '.',
    // pvcod 0, pedcli '0'). They therefore count as no value, like the empty string.
    return !(valor.isEmpty() || valor == QLatin1String(".") || valor == QLatin1String("0"));
}

void PreenchePagamento(TNFe &nfe, const QString &tipo, const QString &descricao)
{
    // The kinds a collection type can have, as the payment form of the note.
    // Goods given away, exchanged or taken back are paid by nobody.
    struct Forma {
        const char *tipo;
        TdfFormaPagamento forma;
    };
    static const Forma formas[] = {
        {"DINHEIRO", fpDinheiro},
        {"CHEQUE", fpCheque},
        {"CARTAO_CREDITO", fpCartaoCredito},
        {"CARTAO_DEBITO", fpCartaoDebito},
        {"BOLETO", fpBoletoBancario},
        {"DEPOSITO_EM_CONTA", fpDepositoBancario},
        {"PIX", fpPixDinamico},
        {"VALE", fpValePresente},
        {"TICKET", fpValeAlimentacao},
        {"BONIFICACAO", fpSemPagamento},
        {"TROCA", fpSemPagamento},
        {"DEVOLUCAO_CLIENTE", fpSemPagamento},
    };
    // Matching ignores case and surrounding spaces, so " pix " finds PIX. An unknown or empty type
    // stays fpOutro.
    const QString chave = tipo.trimmed().toUpper();
    TdfFormaPagamento forma = fpOutro;
    for (const Forma &f : formas)
        if (chave == QLatin1String(f.tipo))
            forma = f.forma;

    // Exactly one payment entry is added per note, covering the whole note total.
    TpagCollectionItem &p = *nfe.pag.New();
    p.tPag = forma;
    // The payment group knows only cash and term; "other" leaves it out.
    if (nfe.ide.indPag == ipVista || nfe.ide.indPag == ipPrazo)
        p.indPag = nfe.ide.indPag;
    // vPag reads total.ICMSTot.vNF, so FechaNota must set the totals before calling this. The
    // no-payment kinds pay zero.
    p.vPag = forma == fpSemPagamento ? DecimalFixo() : nfe.total.ICMSTot.vNF;
    if (forma == fpOutro) {
        const QString texto = descricao.trimmed();
        // An "other" payment needs a description: the collection type's own text, or OUTROS when
        // that is blank.
        p.xPag = texto.isEmpty() ? QStringLiteral("OUTROS") : texto;
    }
}

void PreenchePIS(TDataSet *Q, const QString &grupo, TPIS &pis)
{
    // The group name comes from the statement: Aliq for CST 01 and 02, Qtde for 03, and NT or
    // empty otherwise. NT and empty fill no values, leaving only the CST.
    if (grupo == QLatin1String("Aliq")) {
        pis.vBC = Fixo(Q, "pis_vBC");
        pis.pPIS = Fixo(Q, "pis_pPIS");
        pis.vPIS = Fixo(Q, "pis_vPIS");
    } else if (grupo == QLatin1String("Qtde")) {
        pis.qBCProd = Fixo(Q, "pis_qBCProd");
        pis.vAliqProd = Fixo(Q, "pis_vAliqProd");
        pis.vPIS = Fixo(Q, "pis_vPIS");
    }
}

void PreencheCOFINS(TDataSet *Q, const QString &grupo, TCOFINS &cofins)
{
    // This uses the same grouping as PIS, built from the same CST column.
    if (grupo == QLatin1String("Aliq")) {
        cofins.vBC = Fixo(Q, "cofins_vBC");
        cofins.pCOFINS = Fixo(Q, "cofins_pCOFINS");
        cofins.vCOFINS = Fixo(Q, "cofins_vCOFINS");
    } else if (grupo == QLatin1String("Qtde")) {
        cofins.qBCProd = Fixo(Q, "cofins_qBCProd");
        cofins.vAliqProd = Fixo(Q, "cofins_vAliqProd");
        cofins.vCOFINS = Fixo(Q, "cofins_vCOFINS");
    }
}

// No digits is no CEP (0); digits that are no number stop the build.
static int CepInteiro(const QString &cep)
{
    // For example, "12.345-678" keeps the digits 12345678 and gives that number.
    const QString digitos = SoDigitos(cep);
    return digitos.isEmpty() ? 0 : StrToInt(digitos);
}

// The issuer's and the recipient's address come in columns of one shape,
// told apart by their prefix.
void PreencheEndereco(TDataSet *Q, const char *prefixo, TenderEmit &e)
{
    // For example, prefix "emi_" with "xLgr" reads column emi_xLgr, so the prefix must match the
    // statement's aliases exactly.
    const auto coluna = [prefixo](const char *nome) { return QByteArray(prefixo) + nome; };
    e.xLgr = RemoveAcentos(Texto(Q, coluna("xLgr").constData()));
    e.nro = RemoveAcentos(Texto(Q, coluna("nro").constData()));
    e.xCpl = RemoveAcentos(Texto(Q, coluna("xCpl").constData()));
    e.xBairro = RemoveAcentos(Texto(Q, coluna("xBairro").constData()));
    e.xMun = RemoveAcentos(Texto(Q, coluna("xMun").constData()));
    e.UF = RemoveAcentos(Texto(Q, coluna("UF").constData()));
    e.cMun = Inteiro(Q, coluna("cMun").constData());
    e.CEP = CepInteiro(Texto(Q, coluna("CEP").constData()));
    e.cPais = Inteiro(Q, coluna("cPais").constData());
    // The country name is taken as written, without accent removal.
    e.xPais = Texto(Q, coluna("xPais").constData());
    // The area code and the number are joined with nothing between them.
    e.fone = RemoveAcentos(Texto(Q, coluna("dddfone").constData())) +
             RemoveAcentos(Texto(Q, coluna("fone").constData()));
}


// The note's series: the NF-e knows only numbers, and the key is made of it.
int SerieNumerica(const QString &serie, int numero)
{
    try {
        // Surrounding spaces are ignored, so " 1 " is series 1. A conversion error is replaced by
        // one that names the series and the note's number.
        return StrToInt(serie.trimmed());
    } catch (const kv::EConvertError &) {
        throw Exception(QStringLiteral("A série \"%1\" da NF %2 não é um número; a NF-e exige série numérica.")
                            .arg(serie.trimmed())
                            .arg(numero));
    }
}

void AdicionaDuplicatas(TDataSet *Q, TNFe &n)
{
    // Reads from the current row to the end, adding one duplicata per row in the query's order.
    for (; !Q->Eof(); Q->Next()) {
        TDupCollectionItem *dup = n.cobr.dup.Add();
        dup->nDup = Texto(Q, "numero");
        dup->dVenc = Q->FieldByName(QStringLiteral("cprpgdvenc"))->AsDateTime();
        dup->vDup = Fixo(Q, "cprpgv");
        // The bill's original and net values both add each installment, so they come out equal:
        // installments of 100 and 50 give 150 for both.
        n.cobr.fat.vOrig += dup->vDup;
        n.cobr.fat.vLiq += dup->vDup;
    }
}

} // namespace kv::nfe::montagem

namespace {

using namespace kv::nfe::montagem;

// Filters the caller's query on its marked rows for as long as it lives, and
// gives the query back as it was.
class SoMarcadas
{
public:
    // The previous filter handler and filtered flag are saved first so the destructor can put them
    // back.
    explicit SoMarcadas(TDataSet *q) : m_q(q), m_filtroAnterior(q->OnFilterRecord), m_filtrada(q->Filtered())
    {
        m_q->DisableControls();
        // Only rows whose check column holds exactly "X" pass.
        m_q->OnFilterRecord = [](TDataSet *ds, bool &aceita) {
            aceita = ds->FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
        };
        // An already filtered query only needs the new handler applied; otherwise filtering is
        // switched on.
        if (m_filtrada)
            m_q->ApplyFilter();
        else
            m_q->SetFiltered(true);
        // Callers loop from here to Eof and see only the marked rows.
        m_q->First();
    }
    ~SoMarcadas()
    {
        // Filtering is switched off before the old handler is put back, then switched on again
        // only if it was on before. That way the old handler is the one applied.
        m_q->SetFiltered(false);
        m_q->OnFilterRecord = m_filtroAnterior;
        if (m_filtrada)
            m_q->SetFiltered(true);
        m_q->EnableControls();
    }
    // Copying is deleted so that the query is restored exactly once.
    SoMarcadas(const SoMarcadas &) = delete;
    SoMarcadas &operator=(const SoMarcadas &) = delete;

private:
    TDataSet *m_q;
    std::function<void(TDataSet *, bool &)> m_filtroAnterior;
    bool m_filtrada;
};

QString SemAcento(TDataSet *Q, const char *coluna)
{
    return RemoveAcentos(Texto(Q, coluna));
}

// Where an invoice keeps its key's numeric code. A key stored for it before
// codes were kept (by this module, by the transmitter, by an imported XML)
// gives the code, so that the invoice keeps that key.
constexpr kv::GuardaCodigoNumerico CodigoNumericoNota{
    "NF",
    R"(select nfcnf as codigo,
coalesce(nullif(trim(nfechave), ''), nullif(trim(nfechave_dpec), ''), nullif(trim(nfechave_fsda), ''),
  nullif(trim(nfnfechave), ''), '') as chave
from nf left join nfe on nfenfcod = nfcod
where nfcod = :0)",
    "update nf set nfcnf = :0 where nfcod = :1 and nfcnf is null"};

// The price columns: the list price with the discount it gives, or the price
// the item was sold at, as the company's configuration asks. The unit value
// goes with the ten decimals the layout carries: an item that merges lines
// of different prices has a unit value of more than four decimals, and the
// authority refuses an item whose quantity times unit value misses its value
// by more than a cent.
QString ColunasPreco()
{
    // 'S' picks the list-price form; any other value picks the sold-price form.
    const QString mostraDesconto =
        RetornaValor(QStringLiteral("select conf_mostra_desc_itens_nfe from conf where confempparcod=:0"),
                     CodigoEmpresa)
            .toString();
    // Take list price 10, quantity 3 and total 27: the difference of 3 is above zero, so vUnCom is
    // 10, vProd 30 and vDesc 3. With no difference, vUnCom is total over quantity and vDesc is 0.
    // When the total exceeds list price times quantity, vProd is the total and vDesc is nfivdesc.
    if (mostraDesconto == QLatin1String("S"))
        return QStringLiteral(
            R"(case when round((nfivv*nfiqtde)-nfivt,4)>0 then round(nfivv,10) else round(nfivt/nfiqtde,10) end as vUnCom,
case when round((nfivv*nfiqtde)-nfivt,2)>0 then round(nfivv*nfiqtde,2) else round(nfivt,2) end as vProd,
case when round((nfivv*nfiqtde)-nfivt,2)>0 then round((nfivv*nfiqtde)-nfivt,2) when round((nfivv*nfiqtde)-nfivt,2)<0 then round(nfivdesc,2) else 0 end as vDesc,
'UN' as uTrib,
round(nfipuvemult,2) as qTrib,
case when round((nfivv*nfiqtde)-nfivt,2)>0 then round((nfivv*nfiqtde)/nfipuvemult,2) else round(nfivt/nfipuvemult,2) end as vUnTrib,
)");
    // Both forms end with a comma because MontaSQL appends the ICMS columns right after them.
    return QStringLiteral(R"(round(nfivlunit,10) as vUnCom,
round(nfivl,2) as vProd,
round(nfivldesc,2) as vDesc,
'UN' as uTrib,
round(nfiqtde,2) as qTrib,
round(nfivlunit,2) as vUnTrib,
)");
}

// The rows of one invoice must come together, and two invoices may share a
// number (other partner or series): after the number, the invoice's code
// keeps them apart, then the company's item order.
QString LinhaOrdem()
{
    // Values 0 to 3 add a third key inside each invoice: code, description, reference or CFOP. Any
    // other value orders by number and code only.
    const int ordem = RetornaValor(QStringLiteral("select conf_nfe_ordem_default from conf where confempparcod=:0"),
                                   CodigoEmpresa)
                          .toInt();
    switch (ordem) {
    case 0:
        return QStringLiteral("order by nfnum,nfcod,cProd_cod");
    case 1:
        return QStringLiteral("order by nfnum,nfcod,xProd");
    case 2:
        return QStringLiteral("order by nfnum,nfcod,cProd_ref");
    case 3:
        return QStringLiteral("order by nfnum,nfcod,CFOP");
    default:
        return QStringLiteral("order by nfnum,nfcod");
    }
}

} // namespace

bool TDMNFe::ValidaSelecao(TDataSet *Query, int Emissao, const QString &Justificativa)
{
    bool resultado = true;
    // The guard lives until the function returns, so every check below sees only marked rows and
    // the filter is restored on each return.
    SoMarcadas marcadas(Query);
    if (Query->IsEmpty()) {
        m_observador->Mensagem(QStringLiteral("\r\nSelecione a(s) NF(s)."), 4, cmSelecioneNotas);
        return false;
    }
    // The scan stops at the first invoice whose state registration does not fit the delivery
    // state; later invoices are not checked.
    for (; !Query->Eof(); Query->Next()) {
        const QString uf = Texto(Query, "ufsigla");
        if (InscricaoEstadualInvalida(Texto(Query, "inscricao"), uf)) {
            m_observador->Mensagem(QStringLiteral("A Nota : ") + Texto(Query, "nfnum") +
                                       QStringLiteral(" possui inscrição estadual inválida para entrega no estado ") +
                                       uf + QLatin1Char('.'),
                                   4, cmInscricaoInvalidaUF);
            resultado = false;
            break;
        }
    }
    // Only kinds 0, 3 and 4 are accepted, which are the ones GravaChaves has key columns for.
    if (resultado && Emissao != 0 && Emissao != 3 && Emissao != 4) {
        m_observador->Mensagem(QStringLiteral("Os tipos de Emissão disponíveis são: Normal, FSDA e DPEC"), 4,
                               cmTiposEmissaoDisponiveis);
        resultado = false;
    }
    // Any kind above 0 is a contingency. A justification of 14 characters is refused and one of 15
    // passes.
    if (resultado && Emissao > 0 && Justificativa.size() < 15) {
        m_observador->Mensagem(QStringLiteral("No modo de contingênca é necessário colocar uma justificativa com "
                                              "mais de 15 caracteres."),
                               4, cmJustificativaContingencia);
        resultado = false;
    }
    return resultado;
}

QString TDMNFe::MontaSQL(const QList<int> &Notas)
{
    // The list starts with a literal 0 and adds one parameter per invoice, so three invoices give
    // "0,:1,:2,:3". :0 is left for the company, and the list is never empty.
    QString codigos = QStringLiteral("0");
    for (qsizetype i = 0; i < Notas.size(); ++i)
        codigos += QStringLiteral(",:%1").arg(i + 1);

    // The statement returns one row per invoice item, and the invoice-level columns repeat on
    // every row. The aliases are the names that Texto, Fixo and Inteiro read.
    QString sql = QStringLiteral(
        R"(select
-- cNF is kept in the list but not read: the rows of a note are told by nfcod
cast(nfempparcod as varchar)||cast(nfparcod as varchar)||cast(nfnum as varchar)||cast(nfserie as varchar) as cNF,
nfempparcod,nfparcod,nfnum,nfserie,nfiprocod,nfiuvecod,nfcod,
nfdevolnum,nfdevolserie,nfdevolnfcod,
round(nfvl,2) as vNF,
round(nfivloutrasdesp,2) as vOutro,
opnfdes as natOp,opnfcpr,case when opnftopnfcod = 'DF' then 'S' else 'N' end as ehDevolucaoFornecedor,
2 as indPag,
55 as mod,
nfserie as serie,
nfnum as nNF,
cast(nfdtemi as date) as dEmi,
cast(nfdtsai as date) as dSaiEnt,
nfhrsai as hSaiEnt,
case when opnfnat='E' then 0 else 1 end as tpNF,
emi_mun.muncodibge as cMunFG,
1 as tpImp,
1 as tpEmis,
0 as cDV,
2 as tpAmb,
1 as finNFe,
0 as procEmi,
'Kelvora' as verProc,
-- issuer
emi_par.parcnpjcpf as emi_CNPJ,
emi_par.pardes as emi_xNome,
emi_par.parfan as emi_xFant,
emi_par.parrua as emi_xLgr,
'.' as emi_nro,
'.' as emi_xCpl,
emi_par.parbai as emi_xBairro,
emi_mun.muncodibge as emi_cMun,
emi_mun.mundes as emi_xMun,
emi_uf.ufsigla as emi_UF,
emi_uf.ufcodibge as emi_cUF,
emi_par.parcep as emi_CEP,
1058 as emi_cPais,
'BRASIL' as emi_xPais,
emi_par.parfone as emi_fone,
emi_par.pardddfone as emi_dddfone,
emi_par.parierg as emi_IE,
-- recipient
dest_par.parcnpjcpf as dest_CNPJ,
cast(dest_par.pardes as varchar(60)) as dest_xNome,
dest_par.parfan as dest_xFant,
dest_par.parcod as dest_xParcod,
dest_par.parrua as dest_xLgr,
'*' as dest_nro,
'*' as dest_xCpl,
dest_par.parbai as dest_xBairro,
dest_mun.muncodibge as dest_cMun,
dest_mun.mundes as dest_xMun,
dest_uf.ufsigla as dest_UF,
dest_uf.ufcodibge as dest_cUF,
dest_par.parcep as dest_CEP,
1058 as dest_cPais,
'BRASIL' as dest_xPais,
dest_par.parfone as dest_fone,
dest_par.pardddfone as dest_dddfone,
cast(dest_par.paremail as varchar(60)) as dest_email,
case when dest_cli.cliparcod is null then dest_par.parierg else dest_cli.cli_ie_ent end as dest_IE,
-- product
nfiprocod as cProd_cod,
proref as cProd_ref,
(prodes||' '||uvedes) as xProd,
cast(proncm as varchar(8)) as proncm,
cast(uvecodbar as varchar(254)) as cEAN,
nficfopcod as CFOP,
nfiuveun as uCom,
round(nfiqtde,4) as qCom,
)");
    // The price columns come between the quantity and the ICMS columns and supply vUnCom, vProd
    // and vDesc.
    sql += ColunasPreco();
    // The ICMS columns split nficstcod into origin, its first character, and CST, the next two.
    // For example, '060' gives origin 0, CST '60' and group 60.
    sql += QStringLiteral(
        R"(-- ICMS
cast(substr(nficstcod,1,1) as integer) as icms_orig,
case when substr(nficstcod,2,2) in ('40','41','50') then 40 else cast(substr(nficstcod,2,2) as integer) end as icms_CST_Grupo,
substr(nficstcod,2,2) as icms_CST,
case when substr(nficstcod,2,2) in ('00','10','20','51','70') then case when nfivlpautaicms > 0 then 1 else 3 end
 when substr(nficstcod,2,2) in ('30','40','41','50','60','90') then 9 else 999 end as icms_modBC,
round(case when substr(nficstcod,2,2) in ('20','51','70') then nfipercredbcicms
 when substr(nficstcod,2,2) in ('00','10','30','40','41','50','60','90') then 0 else 9 end,4) as icms_pRedBC,
round(case when substr(nficstcod,2,2) in ('00','10','20','51','70') then nfibcicms
 when substr(nficstcod,2,2) in ('30','40','41','50','60','90') then 0 else 9 end,2) as icms_vBC,
round(case when substr(nficstcod,2,2) in ('00','10','20','51','70') then nfialiqicms
 when substr(nficstcod,2,2) in ('30','40','41','50','60','90') then 0 else 9 end,2) as icms_pICMS,
round(case when substr(nficstcod,2,2) in ('00','10','20','51','70') then nfivlicms
 when substr(nficstcod,2,2) in ('30','40','41','50','60','90') then 0 else 9 end,2) as icms_vICMS,
case when substr(nficstcod,2,2) in ('10','30','70') then case when nfivlpautaicmsst > 0 then 5 else 4 end
 when substr(nficstcod,2,2) in ('00','20','40','41','50','51','60','90') then 99 else 999 end as icms_modBCST,
0 as icms_pMVAST,
round(case when substr(nficstcod,2,2) in ('10','30','70') then case when nfipercredbcicmsst > 0 then nfipercredbcicmsst else 0 end
 when substr(nficstcod,2,2) in ('00','20','40','41','50','51','60','90') then 0 else 9 end,2) as icms_pRedBCST,
round(case when substr(nficstcod,2,2) in ('10','30','70') then case when nfibcicmsst > 0 then nfibcicmsst else 0 end
 when substr(nficstcod,2,2) in ('00','20','40','41','50','51','60','90') then 0 else 9 end,2) as icms_vBCST,
round(case when substr(nficstcod,2,2) in ('10','30','70') then case when nfialiqicmsst > 0 then nfialiqicmsst else 0 end
 when substr(nficstcod,2,2) in ('00','20','40','41','50','51','60','90') then 0 else 9 end,2) as icms_pICMSST,
round(case when substr(nficstcod,2,2) in ('10','30','70') then case when nfivlicmsst > 0 then nfivlicmsst else 0 end
 when substr(nficstcod,2,2) in ('00','20','40','41','50','51','60','90') then 0 else 9 end,2) as icms_vICMSST,
nficsosncod as CSOSN,
nfialiqCredSN as icms_pCredSN,
nfivlCredICMSSN as icms_vCredICMSSN,
-- IPI
'50' as ipi_CST,
round(nfivl,2) as ipi_vBC,
round(nfialiqipi,2) as ipi_pIPI,
round(nfivlipi,2) as ipi_vIPI,
-- PIS and COFINS
case when nficstpiscofinscod in ('01','02') then 'Aliq' when nficstpiscofinscod in ('03') then 'Qtde'
 when nficstpiscofinscod in ('04','05','06','07','08','09') then 'NT' else '' end as pis_PIS_Grupo,
nficstpiscofinscod as pis_CST,
round(case when nficstpiscofinscod in ('01','02') then nfivl else 0 end,2) as pis_vBC,
round(case when nficstpiscofinscod in ('01','02') then nfialiqpis else 0 end,2) as pis_pPIS,
round(case when nficstpiscofinscod in ('03') then nfiqtde else 0 end,4) as pis_qBCProd,
round(case when nficstpiscofinscod in ('03') then nfivlpautapis else 0 end,4) as pis_vAliqProd,
round(nfivlpis,2) as pis_vPIS,
case when nficstpiscofinscod in ('01','02') then 'Aliq' when nficstpiscofinscod in ('03') then 'Qtde'
 when nficstpiscofinscod in ('04','05','06','07','08','09') then 'NT' else '' end as cofins_COFINS_Grupo,
nficstpiscofinscod as cofins_CST,
round(case when nficstpiscofinscod in ('01','02') then nfivl else 0 end,2) as cofins_vBC,
round(case when nficstpiscofinscod in ('01','02') then nfialiqcofins else 0 end,2) as cofins_pCOFINS,
round(case when nficstpiscofinscod in ('03') then nfiqtde else 0 end,4) as cofins_qBCProd,
round(case when nficstpiscofinscod in ('03') then nfivlpautacofins else 0 end,4) as cofins_vAliqProd,
round(nfivlcofins,2) as cofins_vCOFINS,
-- transport
case when nftipofrete in ('C','0') then 0 when nftipofrete in ('F','1') then 1 when nftipofrete = '2' then 2
 when nftipofrete = '9' then 9 else 1 end as modFrete,
case when transp_par.parcnpjcpf is null or transp_par.parcnpjcpf='' then '0' else transp_par.parcnpjcpf end as transp_CNPJ,
case when transp_par.parierg is null or transp_par.parierg='' then '0' else transp_par.parierg end as transp_IE,
case when transp_par.pardes is null or transp_par.pardes='' then '.' else transp_par.pardes end as transp_xNome,
case when transp_par.parfan is null or transp_par.parfan='' then '.' else transp_par.parfan end as transp_xFan,
case when transp_par.parrua is null or transp_par.parrua='' then '.' else transp_par.parrua end as transp_xEnder,
case when transp_par.parbai is null or transp_par.parbai='' then '.' else transp_par.parbai end as transp_xBairro,
case when transp_mun.mundes is null or transp_mun.mundes='' then '.' else transp_mun.mundes end as transp_xMun,
case when transp_uf.ufsigla is null or transp_uf.ufsigla='' then '.' else transp_uf.ufsigla end as transp_UF,
case when mot_par.parcnpjcpf is null or mot_par.parcnpjcpf='' then '0' else mot_par.parcnpjcpf end as mot_CPF,
case when mot_par.parierg is null or mot_par.parierg='' then '0' else mot_par.parierg end as mot_RG,
case when mot_par.pardes is null or mot_par.pardes='' then '.' else mot_par.pardes end as mot_xNome,
case when mot_par.parfan is null or mot_par.parfan='' then '.' else mot_par.parfan end as mot_xFan,
case when mot_par.parrua is null or mot_par.parrua='' then '.' else mot_par.parrua end as mot_xEnder,
case when mot_par.parbai is null or mot_par.parbai='' then '.' else mot_par.parbai end as mot_xBairro,
case when mot_mun.mundes is null or mot_mun.mundes='' then '.' else mot_mun.mundes end as mot_xMun,
case when mot_uf.ufsigla is null or mot_uf.ufsigla='' then '.' else mot_uf.ufsigla end as mot_UF,
veiplaca as vei_placa,
veiufplaca as vei_UF,
vei_rntc as vei_rntc,
case when (nfpesobruto is null or nfpesobruto = 0) then round(uvepesobruto,2) else round(nfpesobruto,2) end as nfpesobruto,
case when (nfpesoliq   is null or nfpesoliq   = 0) then round(uvepesoliq,2)   else round(nfpesoliq,2)   end as nfpesoliq,
case when nfnumvol is null or nfnumvol=0 then case when nfvol is null or nfvol=0 then 1 else round(nfvol,0) end else round(nfnumvol,0) end as nfvol,
-- whether the weights and the volume count are the invoice's own, repeated on every item row
case when (nfpesobruto is null or nfpesobruto = 0) then 'N' else 'S' end as nfpesobruto_da_nota,
case when (nfpesoliq   is null or nfpesoliq   = 0) then 'N' else 'S' end as nfpesoliq_da_nota,
case when (nfnumvol is null or nfnumvol=0) and (nfvol is null or nfvol=0) then 'N' else 'S' end as nfvol_da_nota,
-- additional information
case when nfcarcod is null then 0 else nfcarcod end as carregamento,
case when ((tctdoc is null) or (tcdes is null)) then '.' else (tctdoc||' - '||tcdes) end as cobranca,
case when pvcod is null then 0 else pvcod end as pvcod,
case when pvrcaparcod is null then 0 else pvrcaparcod end as rcacod,
case when rca_par.pardes is null then '.' else rca_par.pardes end as rcades,
case when rca_par.parcel is null or trim(rca_par.parcel)='' then '.' else rca_par.parcel end as rcacel,
case when pvpedcli is null or trim(pvpedcli)='' then '0' else pvpedcli end as pedcli,
case when nfobs is null or trim(nfobs)='' then '.' else nfobs end as nfobs,
case when plpgdes is null then '.' else plpgdes end as plano,
-- payment: the invoice's own collection type
(select tctipo from tc where tccod = nftccod) as pag_tctipo,
(select tcdes from tc where tccod = nftccod) as pag_tcdes,
0 as nf_freteret_valor,
0 as nf_freteret_icms,
0 as nf_freteret_cod,
nfivlfrete as frete_vFrete
from nf
join opnf on nfopnfcod = opnfcod
 and opnfesp = 'NF'
 and opnfsta in ('C','GC')
 and opnftopnfcod <> 'AJ'
 and nftipoemissao = 'P'
join nfi on nfcod = nfinfcod
join uve on nfiprocod = uveprocod and nfiuvecod = uvecod
join est on nfiprocod = estprocod and estempparcod = nfempparcod
join pro on nfiprocod = procod
join marcas on promarcascod = marcascod
left join plpg on nfplpgcod = plpgcod
join par emi_par on nfempparcod = emi_par.parcod
join mun emi_mun on emi_par.parmuncod = emi_mun.muncod
join uf emi_uf on emi_mun.munufsigla=emi_uf.ufsigla
join par as dest_par on nfparcod=dest_par.parcod
-- the recipient's town and registration: a customer's delivery ones, any other partner's own,
-- found through the customer's key rather than by reading every partner and customer
left join cli as dest_cli on dest_cli.cliparcod=dest_par.parcod
join mun dest_mun on dest_mun.muncod=case when dest_cli.cliparcod is null then dest_par.parmuncod else dest_cli.climuncodent end
join uf dest_uf on dest_mun.munufsigla=dest_uf.ufsigla
left join par as transp_par on nftranspcod=transp_par.parcod
left join mun transp_mun on transp_par.parmuncod=transp_mun.muncod
left join uf transp_uf on transp_mun.munufsigla=transp_uf.ufsigla
left join par as mot_par on nfmotparcod = mot_par.parcod
left join mun mot_mun on mot_par.parmuncod=mot_mun.muncod
left join uf mot_uf on mot_mun.munufsigla=mot_uf.ufsigla
left join vei on nfveicod=veicod
left join pv on nfpvcod = pvcod and pvempparcod = nfinfempparcod
left join par as rca_par on pvrcaparcod = rca_par.parcod
left join tc on pvtccod=tccod
)");
    // Each invoice by its own code: company, partner, number and series run
    // together name two invoices alike (partner 7 with 501 and partner 750
    // with 1 both give "1075011").
    sql += QStringLiteral("where nfcod in (") + codigos + QStringLiteral(") and nfempparcod=:0\n");
    // The order clause follows the filter, and MontaNotas depends on it to see each invoice's rows
    // in one run.
    sql += LinhaOrdem();
    return sql;
}

void TDMNFe::MontaNotas(TDataSet *Query, int Emissao, bool MostraSQL, const QDateTime &DataContingencia,
                        const QString &Justificativa)
{
    QList<int> notas;
    {
        // The marked codes are gathered inside this block so that the caller's filter is restored
        // before the statement runs.
        SoMarcadas marcadas(Query);
        // GerarNFe has already refused an empty selection through ValidaSelecao; this message is
        // for other callers.
        if (Query->IsEmpty()) {
            Mensagem(QStringLiteral("\r\nSelecione a(s) NF(s) para gerar o arquivo!"), 8);
            return;
        }
        for (; !Query->Eof(); Query->Next())
            notas << Inteiro(Query, "nfcod");
    }

    TQuery q;
    q.SetDatabase(vuzov);
    q.SQL.SetText(MontaSQL(notas));
    // The SQL text is shown only on request and only when there is an observer.
    if (MostraSQL && m_observador)
        m_observador->Mensagem(q.SQL.Text(), 8, cmTextoSQL);
    // Parameters in the order they appear: the invoices, then the company.
    for (qsizetype i = 0; i < notas.size(); ++i)
        q.Params[int(i)].SetAsInteger(notas[i]);
    q.Params[int(notas.size())].SetAsInteger(CodigoEmpresa);

    // The notes and their nfcodes are cleared together so that index i in one stays the invoice of
    // note i in the other.
    RURoNFe1.NotasFiscais().Clear();
    m_nfcodNotas.clear();
    // The certificate serial is set from conf before any note is built.
    RURoNFe1.Configuracoes()->Certificados()->SetNumeroSerie(
        RetornaValor(QStringLiteral("select conf_cert_num_serie from conf where confempparcod =:0"), CodigoEmpresa)
            .toString());

    q.Open();
    // 0 means no note is open yet. Rows are grouped by changes in nfcod: rows 5, 5, 8 run
    // IniciaNota(5), two items, FechaNota, IniciaNota(8), one item, and the final FechaNota after
    // the loop.
    int anterior = 0;
    for (; !q.Eof(); q.Next()) {
        const int nfcod = Inteiro(&q, "nfcod");
        if (nfcod != anterior) {
            if (anterior != 0)
                FechaNota();
            IniciaNota(&q, Emissao, DataContingencia, Justificativa);
        }
        AcumulaItem(&q);
        anterior = nfcod;
    }
    // The last note is closed here, since the loop closes a note only when the next one starts.
    if (anterior != 0)
        FechaNota();
    q.Close();
}

int TDMNFe::NfcodDaNota(int Indice) const
{
    // An index outside the list gives 0.
    return Indice >= 0 && Indice < int(m_nfcodNotas.size()) ? m_nfcodNotas[std::size_t(Indice)] : 0;
}

void TDMNFe::IniciaNota(TDataSet *Q, int Emissao, const QDateTime &DataContingencia, const QString &Justificativa)
{
    // Each note gets fresh accumulators, so sums from the previous invoice do not carry over.
    m_nota = std::make_unique<Acumuladores>();
    Acumuladores &a = *m_nota;
    a.criaReceber = Texto(Q, "opnfcpr") == QLatin1String("S");
    // The payment type is taken from the note's first row; PreenchePagamento uses it in FechaNota.
    a.tipoPagamento = Texto(Q, "pag_tctipo");
    a.descricaoPagamento = Texto(Q, "pag_tcdes");

    NotaFiscal &nota = RURoNFe1.NotasFiscais().Add();
    // a.nfe points into the notes collection, and PreencheItem and FechaNota write through it.
    a.nfe = &nota.NFe();
    // The code is pushed right after Add so the two lists keep the same order.
    m_nfcodNotas.push_back(Inteiro(Q, "nfcod"));
    TNFe &n = nota.NFe();

    TIde &ide = n.ide;
    ide.cUF = Inteiro(Q, "emi_cUF");
    ide.natOp = Texto(Q, "natOp");
    ide.indPag = StrToIndicadorPagamento(Texto(Q, "indPag"));
    ide.nNF = Inteiro(Q, "nNF");
    // A code of the invoice's own, kept with it: the authority refuses the
    // invoice's number as the code.
    ide.cNF = kv::codigoNumericoGuardado(vuzov, CodigoNumericoNota, Inteiro(Q, "nfcod"), ide.nNF);
    // A non-numeric series throws here and stops the whole build; notes already added stay in the
    // collection.
    ide.serie = SerieNumerica(Texto(Q, "serie"), ide.nNF);
    // The issue date is taken at midnight.
    ide.dhEmi = QDateTime(Q->FieldByName(QStringLiteral("dEmi"))->AsDateTime().date(), QTime(0, 0));
    const QDate saida = Q->FieldByName(QStringLiteral("dSaiEnt"))->AsDateTime().date();
    // hSaiEnt is read as HH:mm:ss; a blank or any other form gives an invalid time.
    const QTime horaSaida = QTime::fromString(Texto(Q, "hSaiEnt"), QStringLiteral("HH:mm:ss"));
    // A valid exit date with no valid time goes out at midnight; a missing date leaves dhSaiEnt
    // unset.
    if (saida.isValid())
        ide.dhSaiEnt = QDateTime(saida, horaSaida.isValid() ? horaSaida : QTime(0, 0));
    // The separate exit time carries only the time, on a fixed base day.
    if (horaSaida.isValid())
        ide.hSaiEnt = QDateTime(QDate(1899, 12, 30), horaSaida);
    // The statement gives 0 for entries and 1 otherwise.
    ide.tpNF = Inteiro(Q, "tpNF") == 0 ? tnfEntrada : tnfSaida;
    ide.cMunFG = Inteiro(Q, "emi_cMun");

    TField *devolvida = Q->FieldByName(QStringLiteral("nfdevolnfcod"));
    // A returned invoice is referenced only when the original is found for this company with a
    // number above zero. Its stored NF-e key is used when present. Otherwise a model 1 reference
    // is built from its state code, issue year and month, partner tax number, series and number.
    if (!devolvida->IsNull()) {
        TQuery r;
        r.SetDatabase(vuzov);
        r.SQL.SetText(QStringLiteral(
            R"(select ufcodibge,nfdtemi,parcnpjcpf,nfnum,cast(nfserie as int4),nfechave from nf
join nfe on nfenfcod = nfcod
join par on parcod = nfparcod
join mun on muncod = parmuncod
join uf on ufsigla = munufsigla
where nfcod =:0 and nfempparcod =:1)"));
        r.Params[0].SetAsInteger(devolvida->AsInteger());
        r.Params[1].SetAsInteger(CodigoEmpresa);
        r.Open();
        if (!r.IsEmpty() && r.FieldByName(QStringLiteral("nfnum"))->AsInteger() > 0) {
            TNFrefCollectionItem *ref = ide.NFref.Add();
            const QString chave = r.FieldByName(QStringLiteral("nfechave"))->AsString();
            if (!chave.isEmpty()) {
                ref->refNFe = chave;
            } else {
                const QDate emissao = r.FieldByName(QStringLiteral("nfdtemi"))->AsDateTime().date();
                ref->refNF.cUF = r.FieldByName(QStringLiteral("ufcodibge"))->AsInteger();
                // yyMM writes the two-digit year followed by the month.
                ref->refNF.AAMM = emissao.toString(QStringLiteral("yyMM"));
                ref->refNF.CNPJ = r.FieldByName(QStringLiteral("parcnpjcpf"))->AsString();
                ref->refNF.mod = 1;
                ref->refNF.serie = r.FieldByName(QStringLiteral("nfserie"))->AsInteger();
                ref->refNF.nNF = r.FieldByName(QStringLiteral("nfnum"))->AsInteger();
            }
        }
    }

    ide.tpImp = tiRetrato;
    // Kinds from 0 to teOffLine are cast straight to the library's type; others leave tpEmis as
    // built. Any kind other than normal also carries the contingency date and justification.
    const bool emissaoConhecida = Emissao >= 0 && Emissao <= int(teOffLine);
    if (emissaoConhecida) {
        ide.tpEmis = static_cast<TRURoTipoEmissao>(Emissao);
        if (ide.tpEmis != teNormal) {
            ide.dhCont = DataContingencia;
            ide.xJust = Justificativa;
        }
    }
    // Emissao 1 and 2 pick the environment directly; every other kind uses the configured web
    // service environment.
    if (Emissao == 1)
        ide.tpAmb = taHomologacao;
    else if (Emissao == 2)
        ide.tpAmb = taProducao;
    else
        ide.tpAmb = RURoNFe1.Configuracoes()->WebServices()->Ambiente;
    ide.finNFe = fnNormal;
    ide.procEmi = pe0;

    TEmit &emitente = n.emit_;
    emitente.CNPJCPF = Texto(Q, "emi_CNPJ");
    emitente.xNome = SemAcento(Q, "emi_xNome");
    emitente.xFant = SemAcento(Q, "emi_xFant");
    PreencheEndereco(Q, "emi_", emitente.enderEmit);
    emitente.IE = SoDigitos(Texto(Q, "emi_IE"));
    // The regime is set only when emp_crt converts; otherwise CRT keeps its default. PreencheItem
    // then fills ICMS only if that default is one of its two regimes.
    bool crtConhecido = false;
    const TdfCRT crt =
        StrToCRT(crtConhecido,
                 RetornaValor(QStringLiteral("select emp_crt from emp where empparcod =:0"), CodigoEmpresa).toString());
    if (crtConhecido)
        emitente.CRT = crt;

    TDest &dest = n.dest;
    // When m_ambiente is not 0, the recipient's name, tax number and registration are replaced by
    // fixed homologation values. The address and e-mail still come from the invoice.
    if (m_ambiente != 0) {
        dest.xNome = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
        dest.CNPJCPF = QStringLiteral("99.999.999/0001-91");
        dest.IE.clear();
    } else {
        dest.CNPJCPF = Texto(Q, "dest_CNPJ");
        dest.xNome = SemAcento(Q, "dest_xNome");
        dest.IE = SoDigitos(Texto(Q, "dest_IE"));
    }
    PreencheEndereco(Q, "dest_", dest.enderDest);
    dest.email = Texto(Q, "dest_email");

    // The receivable of the invoice's company, partner, number and series,
    // each compared on its own.
    TQuery cobranca;
    cobranca.SetDatabase(vuzov);
    cobranca.SQL.SetText(QStringLiteral(
        R"(select cprdocnum||'/'||cprpgcod as numero,cprpgdvenc,cprpgv,cprpgtccod
from cpr
join cprpg on cprcod=cprpgcprcod and cprpgcprempparcod = cprempparcod
where cprempparcod = :0 and cprparcod = :1 and cprdocnum = :2 and cprdocserie = :3
order by cprpgcod)"));
    // Each part of the invoice is bound separately, the series as text.
    cobranca.Params[0].SetAsInteger(Inteiro(Q, "nfempparcod"));
    cobranca.Params[1].SetAsInteger(Inteiro(Q, "nfparcod"));
    cobranca.Params[2].SetAsInteger(Inteiro(Q, "nfnum"));
    cobranca.Params[3].SetAsString(Texto(Q, "nfserie"));
    cobranca.Open();
    // With no receivable, the note gets no bill group.
    if (!cobranca.IsEmpty()) {
        // Layout 4.00 wants the invoice's number wherever the bill's values
        // are written.
        n.cobr.fat.nFat = QString::number(ide.nNF);
        // The collection type comes from the first installment and is read before
        // AdicionaDuplicatas moves the cursor to the end. A code below 1 gives ".", which
        // ValorValido later treats as no value.
        if (cobranca.FieldByName(QStringLiteral("cprpgtccod"))->AsInteger() < 1)
            a.tipoCobranca = QStringLiteral(".");
        else
            a.tipoCobranca =
                RetornaValor(QStringLiteral("select (case when tcdes is null then '.' else tcdes end) as tcdes "
                                            "from tc where tccod =:0"),
                             cobranca.FieldByName(QStringLiteral("cprpgtccod"))->AsInteger())
                    .toString();
        AdicionaDuplicatas(&cobranca, n);
    }
}

void TDMNFe::AcumulaItem(TDataSet *Q)
{
    Acumuladores &a = *m_nota;
    // Item amounts add up row by row. vNF is the invoice's own total repeated on every row, so it
    // is assigned rather than added.
    a.vProd += Fixo(Q, "vProd");
    a.vFrete += Fixo(Q, "frete_vFrete");
    a.vDesc += Fixo(Q, "vDesc");
    a.vIPI += Fixo(Q, "ipi_vIPI");
    a.vPIS += Fixo(Q, "pis_vPIS");
    a.vCOFINS += Fixo(Q, "cofins_vCOFINS");
    a.vOutro += Fixo(Q, "vOutro");
    a.vNF = Fixo(Q, "vNF");
    // The invoice's own weights and volume count come on every item row:
    // taken once. Packaging weights and the one volume per item add up.
    const auto acumula = [Q](kv::DecimalFixo &total, const char *coluna, const char *daNota) {
        if (Texto(Q, daNota) == QLatin1String("S"))
            total = Fixo(Q, coluna);
        else
            total += Fixo(Q, coluna);
    };
    acumula(a.pesoBruto, "nfpesobruto", "nfpesobruto_da_nota");
    acumula(a.pesoLiquido, "nfpesoliq", "nfpesoliq_da_nota");
    // The statement gives 1 volume when the invoice has none, so with flag N each item row adds
    // one: three items give three volumes.
    if (Texto(Q, "nfvol_da_nota") == QLatin1String("S"))
        a.volumes = Inteiro(Q, "nfvol");
    else
        a.volumes += Inteiro(Q, "nfvol");
    // Transport data are the same on every row, so the last row's values remain.
    a.modFrete = Inteiro(Q, "modFrete");
    a.transpCNPJ = Texto(Q, "transp_CNPJ");
    a.transpNome = Texto(Q, "transp_xNome");
    a.transpEndereco = Texto(Q, "transp_xEnder");
    a.transpMunicipio = Texto(Q, "transp_xMun");
    a.transpUF = Texto(Q, "transp_UF");
    a.transpIE = Texto(Q, "transp_IE");
    a.veiPlaca = Texto(Q, "vei_placa");
    a.veiRNTC = Texto(Q, "vei_rntc");
    a.veiUF = Texto(Q, "vei_UF");
    a.motNome = Texto(Q, "mot_xNome");
    a.motCPF = Texto(Q, "mot_CPF");
    // PreencheItem comes last and appends the item to the note.
    PreencheItem(Q);
}

void TDMNFe::FechaNota()
{
    Acumuladores &a = *m_nota;
    TNFe &n = *a.nfe;
    TICMSTot &t = n.total.ICMSTot;
    // The ICMS totals are the sums of what the items' ICMS groups carry as
    // written, never of the statement's columns: those hold placeholder 9s
    // for a CST outside its groups, and values a Simples Nacional item does
    // not write (only CSOSN 900 carries its own ICMS; 201, 202, 203 and 900
    // the ST). Otherwise the authority refuses the note's totals.
    const bool simples = n.emit_.CRT == crtSimplesNacional || n.emit_.CRT == crtMEI;
    // The four ICMS totals start at zero and are summed over every item of this note.
    t.vBC = t.vICMS = t.vBCST = t.vST = 0;
    for (const TDetCollectionItem &item : n.det) {
        const TICMS &i = item.imposto.ICMS;
        // Suppose Simples items with CSOSN 101 and 900 carry vBC 100 and 40: only the 40 enters
        // t.vBC.
        if (!simples || i.CSOSN == csosn900) {
            t.vBC += i.vBC;
            t.vICMS += i.vICMS;
        }
        if (!simples || i.CSOSN == csosn201 || i.CSOSN == csosn202 || i.CSOSN == csosn203 || i.CSOSN == csosn900) {
            t.vBCST += i.vBCST;
            t.vST += i.vICMSST;
        }
    }
    // The other totals come from AcumulaItem's sums; insurance and import tax are always zero.
    t.vProd = a.vProd;
    t.vFrete = a.vFrete;
    t.vSeg = 0;
    t.vDesc = a.vDesc;
    t.vII = 0;
    t.vIPI = a.vIPI;
    t.vPIS = a.vPIS;
    t.vCOFINS = a.vCOFINS;
    t.vOutro = a.vOutro;
    t.vNF = a.vNF;
    // This is called after vNF is set, since the payment amount is read from it.
    PreenchePagamento(n, a.tipoPagamento, a.descricaoPagamento);

    // The invoice writers store the freight mode as its letter ('C', 'F')
    // or as the note's own code ('0', '1', '2', '9'): each read as what it
    // says.
    n.transp.modFrete = a.modFrete == 0   ? mfContaEmitente
                        : a.modFrete == 2 ? mfContaTerceiros
                        : a.modFrete == 9 ? mfSemFrete
                                          : mfContaDestinatario;
    // The statement writes '0' when the carrier has no tax number. Only a number longer than ten
    // characters, such as an 11-digit CPF or a CNPJ, adds the carrier and vehicle groups.
    if (a.transpCNPJ.trimmed().size() > 10) {
        n.transp.transporta.CNPJCPF = RemoveAcentos(a.transpCNPJ);
        n.transp.transporta.xNome = RemoveAcentos(a.transpNome);
        n.transp.transporta.IE = RemoveAcentos(a.transpIE);
        n.transp.transporta.xEnder = RemoveAcentos(a.transpEndereco);
        n.transp.transporta.xMun = RemoveAcentos(a.transpMunicipio);
        n.transp.transporta.UF = RemoveAcentos(a.transpUF);
        n.transp.veicTransp.placa = RemoveAcentos(a.veiPlaca);
        n.transp.veicTransp.UF = RemoveAcentos(a.veiUF);
        n.transp.veicTransp.RNTC = RemoveAcentos(a.veiRNTC);
    }
    // One volume entry per note carries the summed count and weights.
    TVolCollectionItem *vol = n.transp.vol.Add();
    vol->qVol = a.volumes;
    vol->esp = QStringLiteral("VOLUMES");
    vol->marca = QStringLiteral("DIVERSOS");
    vol->nVol = QStringLiteral("N/A");
    vol->pesoB = a.pesoBruto;
    vol->pesoL = a.pesoLiquido;

    const int layout =
        RetornaValor(QStringLiteral("select conf_danfe_lay from conf where confempparcod =:0"), CodigoEmpresa).toInt();
    // The observation is split by QuebraTexto for a width of 55; a placeholder observation gives
    // no lines.
    const QStringList linhasObs = ValorValido(a.observacao) ? QuebraTexto(a.observacao, 55, true, true) : QStringList();
    // Layout 7 writes only the observation lines, as many as fit under the limit of nine entries.
    if (layout == 7) {
        for (qsizetype i = 0; i < linhasObs.size(); ++i)
            AdicionaObservacao(linhasObs[i].trimmed(), QStringLiteral("Obs%1").arg(i + 1), linhasObs[i].trimmed());
        return;
    }
    // Other layouts write entries in this order. AdicionaObservacao stops at nine, so the later
    // entries, such as Plano Pag., are the first dropped.
    AdicionaObservacao(a.carregamento, QStringLiteral("Carregamento"), a.carregamento);
    if (a.criaReceber)
        AdicionaObservacao(a.tipoCobranca, QStringLiteral("Cobranca"), a.tipoCobranca);
    AdicionaObservacao(a.fantasia, QStringLiteral("Fantasia"), a.fantasia);
    if (ValorValido(a.rcaNome)) {
        const QString rca = ValorValido(a.rcaCelular) ? a.rcaNome + QStringLiteral(" cel: ") + a.rcaCelular : a.rcaNome;
        AdicionaObservacao(rca, QStringLiteral("RCA"), rca);
    }
    AdicionaObservacao(a.pedido, QStringLiteral("Ped.Interno"), a.pedido);
    // These layouts keep only the first two observation lines.
    for (qsizetype i = 0; i < linhasObs.size() && i < 2; ++i)
        AdicionaObservacao(linhasObs[i].trimmed(), QStringLiteral("Obs%1").arg(i + 1), linhasObs[i].trimmed());
    if (ValorValido(a.motNome)) {
        QString motorista = RemoveAcentos(a.motNome);
        // Layouts 4 and 5 show the driver without the CPF.
        if (layout != 4 && layout != 5)
            motorista += QStringLiteral(" - CPF: ") + a.motCPF;
        AdicionaObservacao(motorista, QStringLiteral("Motorista"), motorista);
    }
    AdicionaObservacao(a.pedidoCliente, QStringLiteral("Ped.Cliente"), a.pedidoCliente);
    if (a.criaReceber)
        AdicionaObservacao(a.plano, QStringLiteral("Plano Pag."), a.plano);
}

void TDMNFe::AdicionaObservacao(const QString &Valor, const QString &Campo, const QString &Texto)
{
    TobsContCollection &obs = m_nota->nfe->infAdic.obsCont;
    // There are nine entries at most, and a value that is empty, "." or "0" adds nothing. Valor is
    // tested but Texto is written; every caller here passes the same string for both.
    if (obs.Count() >= 9 || !ValorValido(Valor))
        return;
    TobsContCollectionItem *item = obs.Add();
    item->xCampo = RemoveEspacos(RemoveAcentos(Campo, true, true));
    item->xTexto = Texto;
}
