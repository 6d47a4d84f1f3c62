#pragma once
// The book file of the accounting environment Zezuri for a company and
// period: the ATO COTEPE layout "LFPD" with the environment's own records
// REG2 to REG5, blocks 0, A to E, H, 8 and 9. Nothing here needs a window:
// the form fills the options, answers the CFOP question and shows progress.

#include "fiscal/files/OpcoesLivro.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class TQuery;

namespace kv::fiscal {

class LivroPipe;

struct OpcoesZezuri {
    int empresa = 0;
    QDate dtInicio, dtFim;
    int natureza = 0;       // index of "Todas", "Entradas", "Saídas"
    bool vendas = true, compras = true, saidas = true, entradas = true;
    int finalidade = 0;     // 0 gives "00", 1 gives "01"
    QString pasta;
    QString outrosCreditos; // typed "Outros créditos" of E340/E360
    QString saldoCredor;    // typed credit balance of the previous period
};

// The operation types admitted to the book, as a condition on
// `opnftopnfcod`: one line per box, each ending with CR LF; the placeholder
// code keeps the list valid when no box adds anything.
QString FiltroTiposOperacao(bool vendas, bool compras, bool saidas, bool entradas);

// The warning that stops a run before anything is written, or empty.
QString VerificaOpcoesZezuri(const OpcoesZezuri &o);
// "ZEZURI_ddmmyyyy_ddmmyyyy.txt" in the folder.
QString ArquivoZezuri(const QString &pasta, const QDate &inicio, const QDate &fim);

// The ICMS base of an item line (C300 field 15): the item's base, or for
// the CSTs of tax substitution, exemption, suspension and others its value
// plus its other expenses; rounded to two decimals.
kv::Decimal BaseICMSItem(const QString &cst, const kv::Decimal &base, const kv::Decimal &valor,
                         const kv::Decimal &outrasDespesas);

class GeradorZezuri
{
public:
    explicit GeradorZezuri(const OpcoesZezuri &o);
    ~GeradorZezuri();

    // Progress lines of the run; the first call of a run clears them.
    std::function<void()> LimpaProgresso;
    std::function<void(const QString &)> Progresso;
    // Asked when the period uses CFOPs the book does not know; false stops
    // the run before any file is created.
    std::function<bool(const QString &)> Confirma;

    // The run: false when the user declined; a database or file error is
    // raised, leaving no half-written file.
    bool Executa();
    QString Arquivo() const { return m_arquivo; }

private:
    std::unique_ptr<TQuery> Abre(const QString &sql) const;
    QString Notas(bool especie = true, bool semExcluidas = true) const;
    QString SomaLinha(const char *codigo, const QString &valor, const QString &lista, const char *descricao,
                      const QString &juncoes = QString()) const;
    void Bloco0();
    void Participantes();
    void Itens();
    void Registro0450();
    void BlocosAeB();
    void BlocoC();
    void BlocoD();
    void BlocoE();

    OpcoesZezuri m_o;
    QString m_arquivo;
    QString m_filtro;     // the invoice filters of the join on opnf
    QString m_fim;        // the period's last moment, bound as text
    std::unique_ptr<LivroPipe> m_livro;
};

} // namespace kv::fiscal
