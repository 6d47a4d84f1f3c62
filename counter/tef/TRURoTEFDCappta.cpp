#include "counter/tef/TRURoTEFDCappta.h"

#include "counter/tef/RotinasTEF.h"
#include "counter/tef/TRURoTEFD.h"
#include "platform/util/BibliotecaDinamica.h"

const QString TRURoTEFDCappta::ArquivoBiblioteca = QStringLiteral("Cappta.Gp.Api.Com.dll");

const std::array<const char *, TRURoTEFDCappta::NumRotinas> TRURoTEFDCappta::NomesRotinas = {
    "AutenticarPdv",       "CancelarPagamento", "ConfirmarPagamentos", "DesfazerPagamentos",   "EnviarParametro",
    "IniciarMultiCartoes", "PagamentoDebito",   "ReimprimirCupom",     "ReimprimirUltimoCupom"};

TRURoTEFDCappta::TRURoTEFDCappta(TRURoTEFD *AOwner)
    : TRURoTEFDClass(AOwner)
{
    SetArqReq(QString());
    SetArqResp(QString());
    SetArqSTS(QString());
    SetArqTemp(QString());
    SetGPExeName(QString());
    SetTipo(gpCappta);
    Name = QStringLiteral("Cappta");
    auto resp = std::make_unique<TRURoTEFDResp>();
    resp->TipoGP = gpCappta;
    SetResp(std::move(resp));
}

TRURoTEFDCappta::~TRURoTEFDCappta() = default;

void TRURoTEFDCappta::Inicializar()
{
    if (Inicializado())
        return;
    for (int i = 0; i < NumRotinas; ++i) {
        if (m_rotinas[i])
            continue;
        // The platform's loader never searches the system path for a bare
        // name: without a folder the library is not found.
        m_rotinas[i] = kv::tef::RotinaSobDemanda(m_biblioteca, PastaBiblioteca, ArquivoBiblioteca, NomesRotinas[i]);
        if (!m_rotinas[i])
            throw ERURoTEFDErro(QStringLiteral("Erro ao carregar a função:") + QLatin1String(NomesRotinas[i]) +
                                QStringLiteral(" de: ") + ArquivoBiblioteca);
    }
    GravaLog(Name + QStringLiteral(" Inicializado Cappta"));
    VerificarTransacoesPendentesClass(true);
    MarcaInicializado(true);
}

void TRURoTEFDCappta::DesInicializar()
{
    m_biblioteca.reset();
    m_rotinas.fill(nullptr);
    TRURoTEFDClass::DesInicializar();
}

void TRURoTEFDCappta::AtivarGP()
{
    throw ERURoTEFDErro(QStringLiteral("Cappta não pode ser ativado localmente"));
}
