#pragma once
// The electronic fiscal book (LFE, layout "LFPD" 002) of the Distrito
// Federal for a company and period, plain and for the TARE regime: the
// checks before a run, the CFOP lists and nature filter of its queries, and
// the run with blocks 0, A to D, E, H, 8 and 9. Nothing here needs a window:
// the form fills the options, answers the CFOP question and shows progress.

#include "fiscal/files/OpcoesLivro.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class TQuery;

namespace kv::fiscal {

class LivroPipe;

// The CFOP lists of the plain book, as comma-separated codes.
extern const char *const CFOPEntradasInternas;
extern const char *const CFOPEntradasInterestaduais;
extern const char *const CFOPSaidasInternas;
extern const char *const CFOPSaidasInterestaduais;
extern const char *const CFOPSTInterna;
extern const char *const CFOPSTInterestadual;
QString CFOPEntradas();
QString CFOPSaidas();
QString CFOPST();
// Entries, then ST, then exits: the codes the book covers.
QString ListaCFOPLivro();

struct OpcoesLFE {
    int empresa = 0;
    QDate dtInicio, dtFim;
    int natureza = 0;       // index of "Todas", "Entradas", "Saídas"
    int finalidade = 0;     // 0 gives "00", 1 gives "01"
    bool tare = false;
    QString pasta;
    QString outrosCreditos; // typed "Outros créditos" of E340/E360
    QString saldoCredor;    // typed credit balance of the previous period
};

// The warning that stops a run before anything is written, or empty.
QString VerificaOpcoesLFE(const OpcoesLFE &o);
// "LE_ddmmyyyy_ddmmyyyy.txt" in the folder.
QString ArquivoLFE(const QString &pasta, const QDate &inicio, const QDate &fim);
// The CFOPs used in the period that the book does not list: code and
// description (cut to 50 characters plus "..."), by code.
QList<QPair<int, QString>> CFOPsForaDoLivro(int empresa, const QDate &inicio, const QDate &fim);
// The confirmation asked when there are such CFOPs.
QString PerguntaCFOPs(const QList<QPair<int, QString>> &cfops);

class GeradorLFE
{
public:
    explicit GeradorLFE(const OpcoesLFE &o);
    ~GeradorLFE();

    // Progress lines of the run; the first call of a run clears them.
    std::function<void()> LimpaProgresso;
    std::function<void(const QString &)> Progresso;
    // Asked when the period uses CFOPs the book does not list; false stops
    // the run before any file is created.
    std::function<bool(const QString &)> Confirma;

    // The run: false when the user declined; a database or file error is
    // raised, leaving no half-written file.
    bool Executa();
    QString Arquivo() const { return m_arquivo; }

private:
    struct Nota;
    QString Periodo(const QString &lista, bool especie = true, const QString &juncoes = QString()) const;
    std::unique_ptr<TQuery> Abre(const QString &sql) const;
    QString PeriodoComParceiro() const;
    static QString SomasLancamento();
    void Bloco0();
    void BlocosAaD();
    void BlocoE();
    void Registro0450();
    void Documentos();
    void Lancamentos();
    void Ajustes();
    void Obrigacoes();
    void Apuracao();
    QString Soma(const QString &expressao, const QString &lista, bool especie = true,
                 const QString &juncoes = QString()) const;
    // Rows of a summary (0450, E340): a code, its description and the sum
    // over the period's items of some CFOPs, by code.
    struct Linha {
        const char *codigo;
        QString valor;        // the aggregate expression
        QString lista;
        const char *descricao;
        QString juncoes = {};
    };
    std::unique_ptr<TQuery> AbreLinhas(const QList<Linha> &linhas, const QString &extra = QString()) const;

    OpcoesLFE m_o;
    QString m_arquivo;
    QString m_lista;      // the CFOPs of the variant's record queries
    QString m_filtro;
    QString m_fim;        // the period's last moment, bound as text
    std::unique_ptr<LivroPipe> m_livro;
};

} // namespace kv::fiscal
