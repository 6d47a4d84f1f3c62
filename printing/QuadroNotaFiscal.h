#pragma once
// Invoices printed as plain text on pre-printed forms: the print job that
// every text layout of the dispatcher shares, and the table of the layouts'
// frame settings. A layout is one row of that table (its file, margin,
// printer set-up, when the print is recorded, its form feeds, its count
// message) plus its page map, the routine that writes one invoice.
//
// The job, by the layout's row: opens the invoice statement and keeps the
// server's time of day; opens the output (a port, or the layout's file on the
// desktop for "<Arquivo>") and sends the set-up codes to a port; writes every
// invoice with the page map, each followed by the layout's form feed; closes
// the output; records the print of the invoices ('IM' and the history, with
// the reprint reason) once the output came out; opens the file in the
// desktop's editor; and shows the count message when asked.

#include "core/TImpressaoMatricial.h"
#include "printing/ImpressaoNotaFiscal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class TQuery;

namespace kv {

class TrabalhoNotaFiscal;

// The page map of a layout: writes the invoice on the main statement's
// current row, one or more pages.
class PaginaNotaFiscal
{
public:
    virtual ~PaginaNotaFiscal() = default;
    virtual void ImprimeNota(TrabalhoNotaFiscal &trabalho) = 0;
};

// When the print of the invoices is recorded. Never before their output
// came out: a print that failed leaves them as they were.
enum class RegistroImpressaoNF {
    AposSaida,         // all of them once the output is closed, whatever the target
    PorNota,           // each one as soon as its own lines reached the output
    AposSaidaEmPorta,  // as AposSaida, but a print into the file records nothing
};

// What follows each invoice (and, in the layouts that page, each page).
enum class AvancoNotaNF {
    SoPorta,           // a form feed on a port, nothing in a file
    ComFimDeLinha,     // a form feed and a line end, in a file too
    Sempre,            // a form feed, in a file too
};

enum class MensagemContagemNF {
    Uma,           // "Foi impressa uma" / "Foram impressas " + n
    NotasFiscais,  // "Foi impressa 1 Nota Fiscal." / "Foram impressas n Notas Fiscais."
};

struct QuadroNotaFiscal {
    int codigo = 0;
    QString arquivo;                  // the file on the desktop for "<Arquivo>"
    int margem = 0;                   // blanks before every written line
    QList<QByteArray> configuracao;   // set-up sequences, to a port only
    RegistroImpressaoNF registro = RegistroImpressaoNF::AposSaida;
    AvancoNotaNF avanco = AvancoNotaNF::SoPorta;
    MensagemContagemNF mensagem = MensagemContagemNF::Uma;
    std::function<std::unique_ptr<PaginaNotaFiscal>()> pagina;
    // A layout for a printer port only: "<Arquivo>" is refused with the
    // output's open error before anything is written or recorded.
    bool soPorta = false;
    // Form feeds between the invoices and one after the last: an empty
    // selection still feeds one form.
    bool entreNotas = false;
    // The count message comes before the file is opened in the editor.
    bool mensagemAntesDoEditor = false;
};

// The frame settings of every text layout built, one row per code.
const QList<QuadroNotaFiscal> &QuadrosNotaFiscal();
// The row of a code; null when the code has no text layout.
const QuadroNotaFiscal *QuadroNotaFiscalDe(int codigo);

// A statement on the program's database, not opened yet.
std::unique_ptr<TQuery> PreparaConsultaNF(const char *sql);
// Closes the statement, binds the parameters one by one and opens it.
void ReabreConsultaNF(TQuery &consulta, const QVariantList &parametros);

// The item capacity a page of a continued invoice form takes: the layout
// row's (el.elqinf), held to the item lines its page has. A page takes item
// lines while their count, 1 on a fresh page, stays within capacity −
// `reserva`, from line `corpo` to the line before `limite` (the
// continuation line): a capacity larger than that ran the items over the
// footer and the page over its form.
int CapacidadeFolhaNF(int configurada, int corpo, int limite, int reserva);

// The text of the count message of n invoices.
QString TextoContagemNF(MensagemContagemNF mensagem, int impressas);

// One print job of a layout: the dispatcher's four arguments (invoice
// statement, reprint reason, port or "<Arquivo>", show the count).
void ImprimeNFLayout(const QuadroNotaFiscal &quadro, const QString &sql, const QString &nota,
                     const QString &destino, bool informaQuantidade);
// The entries of the layouts, by code.
void ImprimeNFLayout2(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout3(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout4(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout5(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout7(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout13(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout15(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout16(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout25(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout26(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout18(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout19(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout20(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout21(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout28(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout30(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout23(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout29(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout22(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout27(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout38(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout32(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout33(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout34(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout35(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout37(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout31(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);
void ImprimeNFLayout40(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade);

// Registers every row of the table with the invoice print dispatcher.
void RegistraLayoutsNotaFiscal();

// The state of one job, as the page maps see it.
class TrabalhoNotaFiscal
{
public:
    TrabalhoNotaFiscal(const QuadroNotaFiscal &quadro, const QString &sql, const QString &nota,
                       const QString &destino);
    ~TrabalhoNotaFiscal();
    TrabalhoNotaFiscal(const TrabalhoNotaFiscal &) = delete;
    TrabalhoNotaFiscal &operator=(const TrabalhoNotaFiscal &) = delete;

    // Runs the job; the number of invoices printed.
    int Executa();

    // The invoice statement on the invoice being printed.
    TQuery &Notas() { return *m_notas; }
    // Opens the invoice's customer (kept open while the partner stays the
    // same), instalments and items (on their first row).
    void CarregaNota();
    TQuery &Cliente() { return *m_cliente; }
    TQuery &Parcelas() { return *m_parcelas; }
    TQuery &Itens() { return *m_itens; }
    // The invoice's key columns, bound one by one.
    QVariantList ChaveNota() const;
    // The server's time of day when the job began, "hh:mm:ss".
    QString Hora() const { return m_hora; }
    // The layout's file on the desktop.
    QString Arquivo() const { return m_arquivo; }

    // Lines written on the current page (or invoice, for the layouts that
    // do not page).
    int Contador = 0;
    // The margin and the text on line `alvo` of the page: blank lines (one
    // blank, no margin) fill the gap; a line already passed, or 0, means the
    // next line.
    void EscreveLinha(const QString &texto, int alvo = 0);
    // The text as it stands on the next line (no margin, not counted).
    void ImprimeLinha(const QString &texto);
    // The lines written on the page since its form feed, whichever way.
    int LinhasEscritas() const;
    // A form feed on a port; nothing in a file.
    void AvancaPagina();
    // A form feed and a line end, in a file too.
    void QuebraPagina();
    // What the layout's row puts after an invoice or a page.
    void AvancaFolha();
    // Bytes as they stand, to the port and the file alike.
    void Escreve(const QByteArray &bytes);
    bool ParaArquivo() const;

    // While it lives, the job writes nothing: lines are counted, pages laid
    // out, and no byte reaches the output.
    class SoContagem
    {
    public:
        explicit SoContagem(TrabalhoNotaFiscal &trabalho) : m_trabalho(trabalho) { m_trabalho.m_soConta = true; }
        ~SoContagem() { m_trabalho.m_soConta = false; }
        SoContagem(const SoContagem &) = delete;
        SoContagem &operator=(const SoContagem &) = delete;

    private:
        TrabalhoNotaFiscal &m_trabalho;
    };

private:
    void registraNota();

    bool m_soConta = false;

    const QuadroNotaFiscal &m_quadro;
    QString m_sql;
    QString m_nota;
    QString m_arquivo;
    TImpressaoMatricial m_saida;
    std::unique_ptr<TQuery> m_notas;
    std::unique_ptr<TQuery> m_cliente;
    std::unique_ptr<TQuery> m_parcelas;
    std::unique_ptr<TQuery> m_itens;
    QString m_hora;
    QList<ChaveNF> m_pendentes;  // printed, recorded once a print-server job went out
    RegistroNotasImpressas m_registro;
};

} // namespace kv
