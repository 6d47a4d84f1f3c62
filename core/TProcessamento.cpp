/*
 * Runs a required callback while a progress form is shown with its close button and border icons
 * disabled. On success they are enabled again; on an exception the form is closed and the
 * exception passed on.
 */
#include "core/TProcessamento.h"

#include "core/TFormProcesso.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ExtCtrls.h"

TProcessamento::TProcessamento(std::function<void()> OnProcessar) : m_onProcessar(std::move(OnProcessar))
{
    if (!m_onProcessar)
        throw Exception(QStringLiteral("O evento de processamento não foi informado"));
}

void TProcessamento::Executar()
{
    m_form = new TFormProcesso;
    m_form->bbFechar->SetEnabled(false);
    m_form->SetBorderIcons(0);
    m_form->Show();
    // Lets the form paint before the callback occupies the thread.
    Application().ProcessMessages();
    try {
        m_onProcessar();
    } catch (...) {
        if (m_form)
            m_form->Close();
        throw;
    }
    if (m_form) {
        m_form->bbFechar->SetEnabled(true);
        m_form->SetBorderIcons(biMinimize | biMaximize);
    }
}
