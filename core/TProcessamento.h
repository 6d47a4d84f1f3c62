#pragma once
// Runs a long piece of work with the log window open: the work writes its
// progress into Formulario(); the window stays for the user to read and
// close, or closes at once when the work raises.

#include <QPointer>

#include <functional>

class TFormProcesso;

class TProcessamento
{
public:
    // Raises "O evento de processamento não foi informado" without an event.
    explicit TProcessamento(std::function<void()> OnProcessar);

    void Executar();
    // The log window of the run; null before Executar and once closed.
    TFormProcesso *Formulario() const { return m_form.data(); }

private:
    std::function<void()> m_onProcessar;
    QPointer<TFormProcesso> m_form;
};
