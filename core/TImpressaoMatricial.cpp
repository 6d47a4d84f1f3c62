/*
 * Wraps a kv::SaidaImpressao that Iniciar creates and Fecha drops. Every print call goes through
 * it, so Iniciar must come first and nothing may print after Fecha. Printer-only steps are skipped
 * when the destination is the file marker: the set-up codes, double width and the form feed in
 * NovaPagina. In that case Finalizar opens the file once it is closed.
 */
#include "core/TImpressaoMatricial.h"

#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"

#include <QByteArray>

TImpressaoMatricial::TImpressaoMatricial(const QString &destino, const QString &nomeArquivo)
    : Destino(destino), NomeArquivo(nomeArquivo),
      Configuracao({QByteArray("\x1bx\x00", 3), QByteArray("\x1bM"), QByteArray("\x1b\x0f"), QByteArray("\x1b\x32"),
                    QByteArray("\x1bO"), QByteArray("\x1b+B")})
{
}

TImpressaoMatricial::~TImpressaoMatricial() = default;

bool TImpressaoMatricial::paraArquivo() const
{
    return Destino == kv::DestinoArquivo;
}

void TImpressaoMatricial::Iniciar()
{
    m_saida = std::make_unique<kv::SaidaImpressao>(Destino, NomeArquivo);
    // The code page is set before the output opens.
    m_saida->DefineCodigo(Codigo);
    m_saida->Abre();
    if (!paraArquivo())
        for (const QByteArray &c : Configuracao)
            m_saida->Escreve(c);
    // Only the page count restarts; Linha keeps whatever it held.
    Pagina = 1;
}

void TImpressaoMatricial::ImprimeLinha(const QString &texto)
{
    m_saida->ImprimeLinha(texto);
    ++Linha;
}

void TImpressaoMatricial::Escreve(const QByteArray &bytes)
{
    m_saida->Escreve(bytes);
}

QString TImpressaoMatricial::Expandido(const QString &texto) const
{
    if (paraArquivo())
        return texto;
    // A printer gets the text between two control characters; a file gets it plain, as above.
    return QStringLiteral("\x0e") + texto + QStringLiteral("\x14");
}

void TImpressaoMatricial::NovaPagina()
{
    // Unlike QuebraPagina, a file gets no form feed here, yet the page is still counted.
    if (!paraArquivo())
        m_saida->AvancaPagina();
    ++Pagina;
    Linha = 1;
}

void TImpressaoMatricial::QuebraPagina()
{
    m_saida->AvancaPagina();
    ++Pagina;
    Linha = 1;
}

bool TImpressaoMatricial::CabeNaPagina(int n)
{
    if (Linha + n <= LinhasPorPagina)
        return true;
    NovaPagina();
    return false;
}

void TImpressaoMatricial::Descarrega()
{
    m_saida->Descarrega();
}

bool TImpressaoMatricial::EntregaAoFechar() const
{
    // False before Iniciar or after Fecha, when no output exists.
    return m_saida && m_saida->EntregaAoFechar();
}

void TImpressaoMatricial::Fecha()
{
    if (m_saida)
        m_saida->Fecha();
    // Dropping the output makes a second Fecha do nothing.
    m_saida.reset();
}

void TImpressaoMatricial::Finalizar()
{
    Fecha();
    // The file is opened only after it has been closed, so it is complete.
    if (paraArquivo())
        kv::AbreArquivo(NomeArquivo);
}
