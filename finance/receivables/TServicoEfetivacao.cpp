/*
 * Converts between the three kinds of effectiveness (NF, SE, CT) and their text codes, and gives
 * each kind its table and column names through TabelaDoTipo. SomenteMarcados is a scope object:
 * while it exists, its dataset shows only the rows whose mark field holds "X", and its destructor
 * puts the dataset back.
 */
#include "finance/receivables/TServicoEfetivacao.h"

#include "dfe/core/ConversaoDFe.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"

namespace {

// The two arrays are parallel: the text at each index names the kind at the same index, so both
// must keep the same order.
const char *const kTextosEfetivacao[] = {"NF", "SE", "CT"};
const TTipoEfetivacao kTiposEfetivacao[] = {TTipoEfetivacao::NF, TTipoEfetivacao::SE, TTipoEfetivacao::CT};

} // namespace

TTipoEfetivacao StrToTipoEfetivacao(bool &ok, const QString &texto)
{
    return StrToEnumerado(ok, texto, kTextosEfetivacao, kTiposEfetivacao);
}

QString TipoEfetivacaoToStr(TTipoEfetivacao tipo)
{
    return EnumeradoToStr(tipo, std::span<const char *const>(kTextosEfetivacao),
                          std::span<const TTipoEfetivacao>(kTiposEfetivacao));
}

namespace kv {

const TabelaEfetivacao &TabelaDoTipo(TTipoEfetivacao tipo)
{
    // Rows are looked up by the enum's numeric value, so they must follow the enum's order: NF,
    // SE, CT.
    static const TabelaEfetivacao tabelas[] = {
        {"NF", "nf", "nfcod", "nfempparcod", "nfefetusuparcod", "nfefetdt", "cprnfcod", "nfnum", "nfsta", "nfdtemi",
         "nfopnfcod", "nfparcod", "nfplpgcod", "nftccod", "nfvl", "", "nfe", "nfenfcod", "nfe_infprot_nprot"},
        {"SE", "serv", "servcod", "servempparcod", "servefetusuparcod", "servefetdt", "cprservcod", "servnfnum",
         "servsta", "servcadhorario", "servopnfcod", "servcliparcod", "servplpgcod", "servtccod", "servvltotal",
         "nfservcod", "nfeserv", "nfeservservcod", "nfeserv_infprot_nprot"},
        {"CT", "cte", "ctecod", "cteempparcod", "cteefetusuparcod", "cteefetdt", "cprctecod", "ctenum", "ctesta",
         "ctecadhorario", "cteopnfcod", "ctedestparcod", "cteplpgcod", "ctetccod", "ctevl", "nfctecod", "ctexml",
         "ctexmlctecod", "ctexml_infprot_nprot"},
    };
    const auto indice = static_cast<unsigned>(tipo);
    // A value with no row throws instead of reading past the array.
    if (indice >= std::size(tabelas))
        throw Exception(QStringLiteral("Não foi possível encontrar o tipo de efetivação"));
    return tabelas[indice];
}

SomenteMarcados::SomenteMarcados(TDataSet *dataSet, const QString &marca) : m_dataSet(dataSet)
{
    // Pending edits are settled before the filter changes which rows are visible.
    m_dataSet->CheckBrowseMode();
    m_dataSet->DisableControls();
    // The earlier filter handler is kept so the destructor can put it back.
    m_filtroAnterior = m_dataSet->OnFilterRecord;
    m_dataSet->OnFilterRecord = [marca](TDataSet *ds, bool &aceita) {
        // The mark is trimmed, so "X " also counts as marked.
        aceita = ds->FieldByName(marca)->AsString().trimmed() == QLatin1String("X");
    };
    // If filtering is already on, setting Filtered would not apply the new handler, so the filter
    // is applied again instead.
    if (m_dataSet->Filtered())
        m_dataSet->ApplyFilter();
    else
        m_dataSet->SetFiltered(true);
}

SomenteMarcados::~SomenteMarcados()
{
    // A failure may leave a row in edit; the list goes back as it was shown.
    if (m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert)
        m_dataSet->Cancel();
    // Filtering is switched off even when it was on before the constructor ran. Only the handler
    // is restored.
    m_dataSet->SetFiltered(false);
    m_dataSet->OnFilterRecord = m_filtroAnterior;
    m_dataSet->EnableControls();
}

} // namespace kv
