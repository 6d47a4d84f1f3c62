#pragma once
// What a selection the user asked for says when it found nothing.

void MensagemNadaEncontrado();
