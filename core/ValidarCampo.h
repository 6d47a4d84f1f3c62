#pragma once
// Checks of a screen's input before a post (dataset fields) or before an
// action that reads plain edits. A check passes silently or raises an
// exception that carries the offending field or control, focused already,
// so that the handler brings the user to it:
//
//     try {
//         ValidarCampo::NaoVazio(QueryCli->FieldByName("pardes"), "");
//         ValidarEdit::EditMaiorQueZero(EditQtde, "", true);
//         ...
//     } catch (const TExcecaoDataSet &e) {
//         TratarExcecaoDataSet(e, PageControl1);
//         return;
//     } catch (const TExcecaoEdit &e) {
//         TratarExcecaoEdit(e);
//         return;
//     }
//
// A non-empty message given by the caller replaces the built one. Fields
// are named by their display name (the display label when set), controls by
// their hint.

#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"

#include <QString>

#include <optional>

class TDataSet;
class TDataSource;
class TField;
class TPageControl;
class TWinControl;

// A refused field; with `foco` its control gets the focus at once.
class TExcecaoDataSet : public Exception
{
public:
    TExcecaoDataSet(const QString &mensagem, TField *campo, bool foco);
    TField *Campo() const { return m_campo; }

private:
    TField *m_campo;
};

// A refused control; with `foco` it gets the focus before the exception exists.
class TExcecaoEdit : public Exception
{
public:
    TExcecaoEdit(const QString &mensagem, TWinControl *controle, bool foco);
    TWinControl *Controle() const { return m_controle; }

private:
    TWinControl *m_controle;
};

// Each check raises TExcecaoDataSet with the focus (DataSetNaoVazio a plain
// Exception).
class ValidarCampo
{
public:
    ValidarCampo() = delete;

    // "Preencha o campo: <name>" when the text is empty / the field is NULL.
    static void NaoVazio(TField *campo, const QString &mensagem);
    static void NaoNulo(TField *campo, const QString &mensagem);
    // "O campo: <name> deve ser maior que zero" (NULL reads as 0).
    static void MaiorQueZero(TField *campo, const QString &mensagem);
    static void NaoNuloMaiorQueZero(TField *campo, const QString &mensagem);
    // The value (or, for TamanhoIntervalo, the text's length) must lie
    // within the bounds, which pass.
    static void Intervalo(TField *campo, const QString &mensagem, const kv::Decimal &minimo, const kv::Decimal &maximo);
    static void TamanhoIntervalo(TField *campo, const QString &mensagem, const kv::Decimal &minimo,
                                 const kv::Decimal &maximo);
    // Documents without items: the dataset must have rows.
    static void DataSetNaoVazio(TDataSet *dataSet, const QString &mensagem);
};

// Each check raises TExcecaoEdit with the caller's focus flag.
class ValidarEdit
{
public:
    ValidarEdit() = delete;

    static void EditNaoVazio(TWinControl *controle, const QString &mensagem, bool foco);
    // The text read as a number must be above zero; a text that is no number
    // is refused naming the control ("Valor inválido para o campo").
    static void EditMaiorQueZero(TWinControl *controle, const QString &mensagem, bool foco);
    static void EditNaoVazioMaiorQueZero(TWinControl *controle, const QString &mensagem, bool foco);
    // Exactly "S" or "N"; always with the focus and the built message.
    static void EditSimOuNao(TWinControl *controle, const QString &descricao);
};

// The first required field left empty (a text) or NULL (anything else), in
// field order, raises "É obrigatório o preenchimento do campo "<label>"".
void VerificarCamposObrigatorios(TDataSource *fonte);

// Focuses the control and shows the message as a warning.
void TratarExcecaoEdit(const TExcecaoEdit &e);
// Selects the tab the field's Tag names (when the page control has it),
// focuses the field and shows the message as a warning.
void TratarExcecaoDataSet(const TExcecaoDataSet &e, TPageControl *paginas);
// Clears `limpar`, focuses the refused field and shows the message.
void TratarExcecaoDataSetLimpar(const TExcecaoDataSet &e, TField *limpar);

namespace kv {

// The number typed into a control by the one rule of typed numbers;
// std::nullopt for an empty control (the caller says what no value means).
// A text that is no number raises TExcecaoEdit 'Valor inválido para o campo
// "<campo>".' with the control focused, before the caller writes anything.
std::optional<Decimal> NumeroDoControle(TWinControl *controle, const QString &campo);
// The same for a whole number: digits with an optional sign.
std::optional<int> InteiroDoControle(TWinControl *controle, const QString &campo);

} // namespace kv
