#pragma once
// The Sintegra magnetic file of a company and period (fixed-width lines of
// 126 characters): the settings kept in the company's `conf` row, the
// inventory snapshot of record 74, the checks before a run and the run
// itself with its record writers. Nothing here needs a window; the form only
// fills the options and shows the outcome.

#include "fiscal/files/CamposFixos.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class TQuery;

namespace kv::fiscal {

// The choices of one run, as the form holds them.
struct OpcoesSintegra {
    int empresa = 0;
    bool modoMes = true;      // month mode; otherwise the range dtIni..dtFim
    int mes = 0;              // 0 = January
    int ano = 1900;
    QDateTime dtIni, dtFim;   // range mode
    QString especie;          // opnfesp of the invoice operations
    int nat = 2;              // 0 entries, 1 exits, 2 both
    bool enviarInventario = false;
    QDate dataInventario;
    int finalidade = 0;       // index: 0..2 give codes 1..3, 3 gives 5
    QString modeloNF = QStringLiteral("01");
    QString modeloNFDev = QStringLiteral("01");
    QString pasta;
    int convenio = 0;         // index
    int natureza = 0;         // index; 2 = every operation
    // The one company whose record-54 exit lines carry the rounded product
    // value and no discount; empty for none.
    QString cnpjVariante54;
};

// The settings of the company's `conf` row; a run saves them only after it
// completed.
OpcoesSintegra LeConfiguracaoSintegra(int empresa);
void SalvaConfiguracaoSintegra(const OpcoesSintegra &o);

// One row of the inventory grid; quantity and unit value may be edited.
struct LinhaInventario {
    int procod = 0;
    QString proref, prodes, uvedes, uveun, munufsigla, parcnpjcpf;
    kv::Decimal qtde, vlUnit;
    kv::Decimal VlItem() const { return qtde * vlUnit; }
};

// The newest snapshot of the company on that date (0 when none) and its rows.
int SnapshotInventario(int empresa, const QDate &data);
QList<LinhaInventario> CarregaInventario(int empresa, int snapshot);
struct TotalInventario {
    int produtos = 0;
    kv::Decimal valor;
};
TotalInventario TotalizaInventario(int empresa, int snapshot);

// The period of the options: a month from its first day at 00:00 to the last
// moment of its last day, or the range as it stands. Raises for a month's
// year outside 1900 to 9999 (also a year typed that is no number).
void PeriodoSintegra(const OpcoesSintegra &o, QDateTime *inicio, QDateTime *fim);
// "Sintegra" + start "dd-MM-yyyy" + "ate" + end + ".txt", in the folder.
QString ArquivoSintegra(const QString &pasta, const QDateTime &inicio, const QDateTime &fim);

// How a run ended: the file written, or the message the user sees.
struct ResultadoSintegra {
    bool ok = false;
    QString arquivo;
    QString mensagem;
};

// The shared state of one run, read and updated by every record writer.
class GeradorSintegra
{
public:
    GeradorSintegra(const OpcoesSintegra &o, QList<LinhaInventario> inventario);
    ~GeradorSintegra();

    // Checks, writes the file and saves the settings. `agora` is the
    // server's clock.
    ResultadoSintegra Executa(const QDateTime &agora);

    // The writers, in the order of the file.
    void Registro10();
    void Registro11();
    void Registros50();
    void Registros53();
    void Registros54();
    void Registros60();
    void Registros70();
    void Registros74();
    void Registros75();
    void Registro90();

    int Contador(const QString &tipo) const { return m_contadores.value(tipo); }

private:
    struct Nota;
    QString ConsultaNotas(bool saida, const QString &colunas, const QString &condicao, const QString &ordem) const;
    bool LeNota(TQuery &q, bool saida, Nota *n);
    QString CabecalhoNota(const QString &tipo, const Nota &n, int cfop) const;
    void ResumoNotas(bool saida, bool st);
    void ItensNotas(bool saida);
    QString ColunaSaida() const;
    // Every line is 126 characters wide, or the run stops naming the record
    // and document of m_local.
    void Grava(const QString &tipo, const QString &linha);
    // The unsigned, never-growing field formats under m_local.
    QString Valor(const char *campo, const kv::Decimal &valor, int n, int d) const;
    QString Zeros(const char *campo, const kv::Decimal &valor, int n) const;
    QString Digitos(const char *campo, const QString &texto, int n) const;
    QString TextoInteiro(const char *campo, const QString &texto, int n) const;
    static QString Documento(const Nota &n);

    OpcoesSintegra m_o;
    QList<LinhaInventario> m_inventario;
    QDateTime m_inicio, m_fim;
    QString m_cnpjEmpresa, m_ufEmpresa;
    QString m_colunaSaida;     // checked against the catalogue, quoted
    QString m_condicaoExtra;
    bool m_enderecoCadastro = false;
    QHash<QString, int> m_contadores;
    std::unique_ptr<ArquivoFixo> m_arquivo;
    // The record and document of the line being built.
    LocalCampo m_local;
};

} // namespace kv::fiscal
