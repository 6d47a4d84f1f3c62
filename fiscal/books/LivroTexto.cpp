/*
 * Runs one pass of a text book over a SaidaImpressao and keeps its page model, along with the
 * heading, period, amount and run helpers the books share. Escreve opens the output and sends the
 * printer set-up. It then calls the book's Prepara, Cabecalho and Corpo in that order. Every line
 * the book writes goes through Linha, which breaks the page when the counted lines reach the
 * model's capacity. A break writes the page-end rule, feeds the form on a printer and calls the
 * book's Cabecalho again for the next page.
 */
#include "fiscal/books/LivroTexto.h"

#include "core/ComponentesDiversos.h"
#include "core/Documentos.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/SqlHelpers.h"

#include <QDir>
#include <QVariantList>

namespace kv::fiscal {

namespace {

// Draft mode, 10 characters per inch, condensed, 1/8-inch line spacing:
// each sent and flushed on its own, as the printers expect them.
const QByteArray kPreparoImpressora[] = {QByteArray("\x1bx\x00", 3), QByteArray("\x1bP"), QByteArray("\x1b\x0f"),
                                         QByteArray("\x1b\x30")};

// A block never starts where it would end past this line.
constexpr int kLimiteBloco = 81;

} // namespace

LivroTexto::LivroTexto(ModeloPagina modelo) : m_modelo(std::move(modelo)) {}

LivroTexto::~LivroTexto() = default;

QString LivroTexto::CaminhoArquivo() const
{
    return PastaDesktop() + QDir::separator() + m_modelo.arquivo;
}

void LivroTexto::Escreve(const QString &destino, int paginaInicial)
{
    m_pagina = paginaInicial;
    m_linhas = 0;
    kv::SaidaImpressao saida(destino, CaminhoArquivo());
    // The output lives on this stack frame; m_saida points to it only while the book is being
    // written, and it is cleared on both the normal and the failing exit.
    m_saida = &saida;
    m_impressora = !saida.ParaArquivo();
    saida.Abre();
    try {
        if (m_impressora)
            for (const QByteArray &sequencia : kPreparoImpressora) {
                saida.Escreve(sequencia);
                saida.Descarrega();
            }
        Prepara();
        Cabecalho();
        Corpo();
        if (m_impressora) {
            saida.AvancaPagina();
            saida.Descarrega();
        }
        saida.Fecha();
    } catch (...) {
        m_saida = nullptr;
        try {
            saida.Fecha();
        } catch (...) {
            // The first failure is the one to report.
        }
        if (saida.ParaArquivo())
            kv::AbreArquivo(saida.NomeArquivo());
        throw;
    }
    m_saida = nullptr;
    if (saida.ParaArquivo())
        kv::AbreArquivo(saida.NomeArquivo());
}

void LivroTexto::Linha(const QString &texto)
{
    // Checked before writing: with a capacity of 80, the 81st line first ends the page and is then
    // written after the next page's heading.
    if (m_linhas >= m_modelo.capacidade)
        FimPagina();
    m_saida->ImprimeLinha(m_modelo.margem + texto);
    ++m_linhas;
}

void LivroTexto::FimPagina()
{
    // This rule is not counted in m_linhas, so it lies beyond the capacity.
    m_saida->ImprimeLinha(m_modelo.margem + Replica(QLatin1Char('-'), m_modelo.regraFim));
    if (m_impressora) {
        m_saida->AvancaPagina();
        m_saida->Descarrega();
    }
    ++m_pagina;
    // Cabecalho begins with IniciaPagina, so the count is 0 before the heading's own Linha calls
    // and they cannot set off another break.
    Cabecalho();
}

void LivroTexto::ReservaEspaco(int linhas)
{
    // With 78 lines written, a block of 3 reaches 81 and moves to a new page; with 77 written, it
    // stays.
    if (m_linhas + linhas >= kLimiteBloco)
        FimPagina();
}

EmpresaLivro LeEmpresaLivro(int empresa)
{
    const QVariantList v =
        RetornaValor(QStringLiteral("Select pardes,parierg,parcnpjcpf from par where parcod = :0"), empresa).toList();
    // Fields the query does not return come out as empty strings.
    return {v.value(0).toString(), v.value(1).toString(), v.value(2).toString()};
}

QStringList CabecalhoPeriodo(const QString &titulo, const EmpresaLivro &empresa, int pagina, const QDate &inicio,
                             const QDate &fim)
{
    const QString regra = QLatin1Char('|') + Replica(QLatin1Char('-'), 120) + QLatin1Char('|');
    // The page number is zero-padded to six digits: page 7 prints as 000007.
    const QString folha = QStringLiteral("%1").arg(pagina, 6, 10, QLatin1Char('0'));
    const QString periodo = inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ")
                            + fim.toString(QStringLiteral("dd/MM/yyyy"));
    return {Replica(QLatin1Char('-'), 122),
            QLatin1Char('|') + Alinha(titulo, 120, QStringLiteral("c"), false) + QLatin1Char('|'),
            QStringLiteral("| ") + Alinha(empresa.nome, 119, QStringLiteral("e"), false) + QLatin1Char('|'),
            QStringLiteral("| ") + Alinha(QStringLiteral("INSCRICAO ESTADUAL : ") + empresa.inscricao, 51, QStringLiteral("e"), false)
                + Alinha(QStringLiteral("C.N.P.J. ") + FormataCNPJCPF(empresa.cnpj), 68, QStringLiteral("e"), false)
                + QLatin1Char('|'),
            QStringLiteral("| ") + Alinha(QStringLiteral("Folha : ") + folha, 51, QStringLiteral("e"), false)
                + Alinha(QStringLiteral("Mes ou periodo/Ano : ") + periodo, 68, QStringLiteral("e"), false)
                + QLatin1Char('|'),
            regra};
}

QString InicioPeriodo(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
}

QString FimPeriodo(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
}

QString PeriodoArquivo(const QDate &inicio, const QDate &fim)
{
    return inicio.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral("ate") + fim.toString(QStringLiteral("dd-MM-yyyy"));
}

QString Valor(const kv::Decimal &v, const QString &sufixo)
{
    return v.format(u"#,##0.00") + sufixo;
}

kv::Decimal Centavos(const kv::Decimal &v)
{
    // Halves go to the even cent: 2.345 becomes 2.34 and 2.355 becomes 2.36.
    return v.round(2, kv::Rounding::HalfEven);
}

int PaginaInicial(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    // Blanks around the number are dropped, so " 12 " gives 12; an empty or non-numeric text gives
    // 1, while 0 or a negative number passes through as typed.
    return ok ? n : 1;
}

void GeraLivro(bool paraArquivo, const std::function<void(const QString &destino)> &escreveUmaVez)
{
    if (paraArquivo) {
        Aguarde(2);
        try {
            escreveUmaVez(kv::DestinoArquivo);
        } catch (...) {
            FechaAguarde();
            throw;
        }
        FechaAguarde();
        return;
    }
    const QVariant escolha = EscolheImpressora(QString(), QString());
    if (escolha.isNull())
        return;
    const QVariantList v = escolha.toList();
    const QString porta = v.value(0).toString();
    // The printer choice comes back as a list, with the port at index 0 and the number of copies
    // at index 3.
    const int copias = v.value(3).toInt();
    // With 0 copies the loop writes nothing, but the wait dialog still opens and closes.
    Aguarde(1);
    try {
        // Every copy is the whole book, numbered again from the first page.
        for (int copia = 1; copia <= copias; ++copia)
            escreveUmaVez(porta);
    } catch (...) {
        FechaAguarde();
        throw;
    }
    FechaAguarde();
}

} // namespace kv::fiscal
