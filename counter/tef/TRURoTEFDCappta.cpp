/*
 * Builds the Cappta back-end with every exchange-file path and the manager executable emptied, so
 * it has no folder to lock and no files of its own, and gives it a generic response tagged
 * gpCappta. Inicializar loads the library from PastaBiblioteca, resolves the nine entry points,
 * logs, settles pending backups and only then marks itself initialised. DesInicializar drops the
 * library and every resolved pointer before the base releases the folder.
 */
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
    // Slots already filled are skipped, so a call after a failure resumes at the first missing
    // entry point; a throw here leaves the back-end uninitialised.
    ResolverRotinas(m_biblioteca, PastaBiblioteca, ArquivoBiblioteca, NomesRotinas.data(), m_rotinas.data(),
                    NumRotinas);
    GravaLog(Name + QStringLiteral(" Inicializado Cappta"));
    VerificarTransacoesPendentesClass(true);
    MarcaInicializado(true);
}

void TRURoTEFDCappta::DesInicializar()
{
    // Emptying the slots after the library goes makes RotinaCarregada report false, and the next
    // Inicializar resolves all nine again.
    m_biblioteca.reset();
    m_rotinas.fill(nullptr);
    TRURoTEFDClass::DesInicializar();
}

void TRURoTEFDCappta::AtivarGP()
{
    throw ERURoTEFDErro(QStringLiteral("Cappta não pode ser ativado localmente"));
}
