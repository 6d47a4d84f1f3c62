#pragma once
// Small pieces that screens of many subsystems use: an edit with the standard
// focus colours and a digits-only option, a wizard over a page control, a memo
// kept in a row of another table, the message cards of the main form, the
// wait form, month names, the folder of incoming fiscal XML files, key
// simulation, proportional apportioning and text placed on a report page.

#include "core/PastasAutomaticas.h"
#include "platform/db/Decimal.h"
#include "platform/ui/StdCtrls.h"

#include <QDate>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class QFont;
class QPainter;
class QScrollArea;
class TField;
class TFormAguarde;
class TMemo;
class TPageControl;

// An edit painted $C08000 with a white bold font while it has the focus and
// white with a black regular font otherwise; typed letters come in capitals.
// With SomenteNumeros only digits, "," Backspace and Enter get through.
class TKestEdit : public TEdit
{
    Q_OBJECT
public:
    explicit TKestEdit(QWidget *parent = nullptr);

    bool SomenteNumeros() const { return m_somenteNumeros; }
    void SetSomenteNumeros(bool somenteNumeros) { m_somenteNumeros = somenteNumeros; }

    void DoEnter() override;
    void DoExit() override;
    void DoKeyPress(QChar &key) override;

private:
    bool m_somenteNumeros = false;
};

// Drives a page control as a wizard: no tabs, one page after the other.
class TWizardPageControl
{
public:
    // Hides the tabs and shows the first page.
    explicit TWizardPageControl(TPageControl *pageControl);

    void EsconderAbas();
    // The next page; nothing on the last one.
    void Avancar();
    // The previous page; nothing on the first one.
    void Voltar();
    void IrPara(int pagina);

private:
    TPageControl *m_pageControl;
};

// A memo whose text lives in a row of another table, read with a select of
// one parameter (the key) and written with an update of two (the text, then
// the key) only when it changed since it was last loaded or saved.
class TMemoCRUD
{
public:
    TMemoCRUD(TMemo *memo, TField *chave, const QString &sqlSelect, const QString &sqlUpdate);

    void Carregar();
    void Gravar();

private:
    TMemo *m_memo;
    TField *m_chave;
    QString m_sqlSelect;
    QString m_sqlUpdate;
    QString m_textoGravado;
};

namespace kv {

// The pictures of the central data module's message image list, by index.
extern std::function<QPixmap(int indice)> ImagemMensagem;
// Opens a routine by its key through the main form, for the links of the
// message cards.
extern std::function<void(QWidget *formPrincipal, const QString &rotina)> AbreRotinaFormPrincipal;
// Shows the document-history form of a document modally; set by the
// subsystem that owns the form.
extern std::function<void(int documento)> MostraHistoricoDocumento;

// Height of a message card with that many plain texts and link texts.
int AlturaCartaoMensagem(int textos, int textosLink);

} // namespace kv

// Adds a card below the existing ones in the scroll box: the icon chosen by
// the flags (8, then 4, then 128), one row per plain text and one link per
// pair of link texts (label, routine key).
void CriaCartaoMensagem(QScrollArea *scrollBox, QWidget *formPrincipal, int icones, const QStringList &links,
                        const QStringList &textos);
// Shows the wait form without waiting: bit 1 "Imprimindo Relatório", bit 2
// "Processando Dados" (bit 2 wins).
TFormAguarde *Aguarde(int flags);
// "janeiro" ... "dezembro" (without accents); empty outside 1 to 12.
QString NomeMes(int mes);
void AbreHistoricoDocumento(int documento);
// Presses the virtual keys (one code or a list of codes) in order on the
// focused control and releases them in reverse order.
void SimulaTeclas(const QVariant &teclas);
// part / total of the amount; 0 when the total is 0.
kv::Decimal Proporcional(const kv::Decimal &valor, const kv::Decimal &parte, const kv::Decimal &total);
// Writes the text on the report page with its baseline at the line: "c"
// centred on the column, "d" ending at it, "e" starting at it; any other
// letter writes nothing.
void TextoRave(QPainter *relatorio, const QString &texto, const QFont &fonte, double linha, double coluna,
               QChar alinhamento);
