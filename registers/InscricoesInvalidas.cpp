#include "registers/InscricoesInvalidas.h"

#include "core/Documentos.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TImpressaoMatricial.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QByteArray>
#include <QDir>

namespace kv {

namespace {

// Customers are checked against their delivery municipality's state, the
// others against their own municipality's. The union drops identical rows,
// so a partner who is company and supplier is listed once per kind. Within
// a kind and state the name orders the rows, so that two runs agree.
const char *const sqlInscricoesInvalidas =
    "(Select parcnpjcpf,pardes,parierg, munufsigla, 'Empresa' as tipo from par join emp on parcod=empparcod join "
    "mun on parmuncod = muncod) union (Select parcnpjcpf,pardes,parierg, munufsigla, 'Cliente' as tipo from par "
    "join cli on parcod = cliparcod join mun on climuncodent = muncod) union (Select parcnpjcpf,pardes,parierg, "
    "munufsigla, 'Fornecedor' as tipo from par join forn on parcod=forparcod join mun on parmuncod = muncod) Order "
    "by tipo,munufsigla,pardes,parcnpjcpf";

// The lines of a page: the 5 header lines, the body and the rule that
// closes it, which is kept a place on every page (a page of 80 lines
// written after 80 counted ran one line into the next form).
constexpr int kLinhasPaginaInscricoes = 80;

QString tracosInscricoes()
{
    return Replica(u'-', 129);
}

QString centroInscricoes(const QString &texto, int largura)
{
    return Alinha(texto, largura, QStringLiteral("c"), false);
}

QString esquerdaInscricoes(const QString &texto, int largura)
{
    return Alinha(texto, largura, QStringLiteral("e"), false);
}

class ListagemInscricoes
{
public:
    explicit ListagemInscricoes(TImpressaoMatricial &saida) : m_saida(saida) {}

    void Cabecalho()
    {
        m_linhas = 0;
        Linha(QStringLiteral(" ") + tracosInscricoes());
        Linha(QStringLiteral("|") +
              centroInscricoes(QStringLiteral("I N S C R I C O E S   E S T A D U A I S   I N V A L I D A S"), 119) +
              centroInscricoes(QStringLiteral("Pagina:") + QString::number(m_saida.Pagina), 10) + QStringLiteral("|"));
        Linha(QStringLiteral("|") + tracosInscricoes() + QStringLiteral("|"));
        Linha(QStringLiteral("|") + centroInscricoes(QStringLiteral("CNPJ/CPF"), 20) + QStringLiteral("|") +
              centroInscricoes(QStringLiteral("RAZAO SOCIAL/NOME"), 60) + QStringLiteral("|") +
              centroInscricoes(QStringLiteral("INSCRICAO ATUAL"), 25) + QStringLiteral("|") +
              centroInscricoes(QStringLiteral("FEDERACAO"), 10) + QStringLiteral("|") + centroInscricoes(QStringLiteral("Parceiro"), 10) +
              QStringLiteral("|"));
        Linha(QStringLiteral("|") + tracosInscricoes() + QStringLiteral("|"));
    }

    void Linha(const QString &texto)
    {
        if (m_linhas >= kLinhasPaginaInscricoes - 1)
            FechaPagina();
        m_saida.ImprimeLinha(QStringLiteral("  ") + texto);
        ++m_linhas;
    }

    void Fim() { Regua(); }

private:
    void Regua()
    {
        m_saida.ImprimeLinha(QStringLiteral("   ") + tracosInscricoes());
        m_saida.NovaPagina();
    }

    void FechaPagina()
    {
        Regua();
        Cabecalho();
    }

    TImpressaoMatricial &m_saida;
    int m_linhas = 0;
};

void escreveListagemInscricoes(TImpressaoMatricial &saida)
{
    ListagemInscricoes listagem(saida);
    TQuery consulta;
    consulta.SetDatabase(vuzov);
    consulta.SQL.SetText(QString::fromLatin1(sqlInscricoesInvalidas));
    AbreTabela(&consulta);
    listagem.Cabecalho();
    TField *documento = consulta.FieldByName(QStringLiteral("parcnpjcpf"));
    TField *nome = consulta.FieldByName(QStringLiteral("pardes"));
    TField *inscricao = consulta.FieldByName(QStringLiteral("parierg"));
    TField *uf = consulta.FieldByName(QStringLiteral("munufsigla"));
    TField *tipo = consulta.FieldByName(QStringLiteral("tipo"));
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        if (!InscricaoEstadualInvalida(inscricao->AsString(), uf->AsString()))
            continue;
        listagem.Linha(QStringLiteral("| ") + esquerdaInscricoes(FormataCNPJCPF(documento->AsString()), 19) +
                       QStringLiteral("| ") + esquerdaInscricoes(nome->AsString(), 59) + QStringLiteral("| ") +
                       esquerdaInscricoes(inscricao->AsString(), 24) + QStringLiteral("|") + centroInscricoes(uf->AsString(), 10) +
                       QStringLiteral("|") + centroInscricoes(tipo->AsString(), 10) + QStringLiteral("|"));
    }
    listagem.Fim();
}

} // namespace

QString ArquivoInscricoesInvalidas()
{
    return QDir(PastaDesktop()).filePath(QStringLiteral("InscricoesInvalidas.txt"));
}

void ImprimeInscricoesInvalidas(const QString &destino)
{
    TImpressaoMatricial saida(destino, ArquivoInscricoesInvalidas());
    saida.Codigo = PaginaCodigo::Latin1;
    // Draft quality, 10 characters per inch, condensed, 1/8" line spacing.
    saida.Configuracao = {QByteArray("\x1bx\x00", 3), QByteArray("\x1bP"), QByteArray("\x1b\x0f"),
                          QByteArray("\x1b\x30")};
    saida.Iniciar();
    try {
        escreveListagemInscricoes(saida);
    } catch (...) {
        // The user still sees what was written before the failure.
        try {
            saida.Finalizar();
        } catch (...) {
            // The first failure is the one worth reporting.
        }
        throw;
    }
    saida.Finalizar();
}

} // namespace kv
