#include "finance/receivables/TServicoEfetivacao.h"

#include "dfe/core/ConversaoDFe.h"
#include "platform/db/TDataSet.h"

namespace {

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

SomenteMarcados::SomenteMarcados(TDataSet *dataSet, const QString &marca) : m_dataSet(dataSet)
{
    m_dataSet->CheckBrowseMode();
    m_dataSet->DisableControls();
    m_filtroAnterior = m_dataSet->OnFilterRecord;
    m_dataSet->OnFilterRecord = [marca](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(marca)->AsString().trimmed() == QLatin1String("X");
    };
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
    m_dataSet->SetFiltered(false);
    m_dataSet->OnFilterRecord = m_filtroAnterior;
    m_dataSet->EnableControls();
}

} // namespace kv
